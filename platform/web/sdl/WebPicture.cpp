/*
 * Decodes PNG data from a file or a memory block into a new 32-bit surface. Both ways in ask
 * stb_image for four channels whatever the picture holds, then hand the pixels to toSurface, which
 * owns them from there and turns a failed decode into null.
 */
#include "WebPicture.h"

#include <cstring>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include "WebVideo.h"

namespace {

SDL_Surface* toSurface(unsigned char* decoded, int width, int height) {
    if (!decoded)
        return nullptr;
    SDL_Surface* s = WebVideo::createSurface(0, width, height, 32, 0x000000FFu, 0x0000FF00u,
                                             0x00FF0000u, 0xFF000000u);
    // Copied by rows because the surface steps by its own pitch, while decoded rows are packed at
    // width * 4 bytes.
    if (s)
        for (int y = 0; y < height; ++y)
            std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch,
                        decoded + static_cast<size_t>(y) * width * 4,
                        static_cast<size_t>(width) * 4);
    // Reached without a surface too, so the pixels do not leak.
    stbi_image_free(decoded);
    return s;
}

} // namespace

SDL_Surface* WebPicture::load(const char* path) {
    if (!path)
        return nullptr;
    int width = 0, height = 0, channels = 0;
    return toSurface(stbi_load(path, &width, &height, &channels, 4), width, height);
}

SDL_Surface* WebPicture::fromMemory(const unsigned char* bytes, int size) {
    if (!bytes || size <= 0)
        return nullptr;
    int width = 0, height = 0, channels = 0;
    return toSurface(stbi_load_from_memory(bytes, size, &width, &height, &channels, 4), width,
                     height);
}
