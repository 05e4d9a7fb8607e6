#pragma once
#include <SDL.h>

// PNG pictures for the page, decoded with stb_image into the layout SDL_image
// gives a picture with alpha (0xAABBGGRR, blended by its alpha).
class WebPicture {
  public:
    static SDL_Surface* load(const char* path);
    static SDL_Surface* fromMemory(const unsigned char* bytes, int size);
};
