#include "ImageSurface.h"

#include <SDL_image.h>

#include <cstdio>

#include "FastBlit.h"

bool ImageSurface::load(const char* path) {
    surface = IMG_Load(path);
    loaded = surface != nullptr;
    return loaded;
}

int ImageSurface::blitTo(SDL_Surface* target, int srcX, int srcY, int dstX, int dstY, int width,
                         int height) {
    SDL_Rect source = {static_cast<Sint16>(srcX), static_cast<Sint16>(srcY),
                       static_cast<Uint16>(width), static_cast<Uint16>(height)};
    SDL_Rect destination = {static_cast<Sint16>(dstX), static_cast<Sint16>(dstY),
                            static_cast<Uint16>(width), static_cast<Uint16>(height)};
    return fastBlit(surface, &source, target, &destination);
}

bool ImageSurface::require(const char* path) {
    if (loaded)
        return true;
    if (load(path))
        return true;
    std::fprintf(stderr, "Unable to load picture: %s\n", path);
    return false;
}
