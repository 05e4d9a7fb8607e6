/*
 * Frees the picture's surface, if it has one, on destruction.
 */
#include "Image.h"

Image::~Image() {
    if (surface)
        SDL_FreeSurface(surface);
}
