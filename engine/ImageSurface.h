#pragma once
#include <SDL.h>

// A loaded picture. It does not free its surface; see Image for that.
class ImageSurface {
  public:
    SDL_Surface* surface = nullptr;
    bool loaded = false;

    bool load(const char* path);
    int blitTo(SDL_Surface* target, int srcX, int srcY, int dstX, int dstY, int width, int height);
    // Loads the picture if it is not loaded yet; on failure prints one line naming
    // the file on stderr. Used to check every class picture before the scene exists.
    bool require(const char* path);
    // A regular PNG file within the size bound whose chunks lie whole up to
    // its end: what is left to go wrong is its compressed data, which only
    // decoding finds. Reads the file, decodes nothing.
    static bool checkPng(const char* path);
    int width() const { return surface ? surface->w : 0; }
    int height() const { return surface ? surface->h : 0; }

    // Brings a freshly loaded picture of any pixel format to the one layout
    // drawing and the collision test read: 32 bits, alpha in the top byte.
    // A picture already laid out so is returned as it is. Takes the surface
    // over: returns it or its converted copy, or frees it and returns null
    // when it cannot be converted.
    static SDL_Surface* toPictureLayout(SDL_Surface* picture);
};
