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
    int width() const { return surface ? surface->w : 0; }
    int height() const { return surface ? surface->h : 0; }
};
