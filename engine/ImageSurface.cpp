/*
 * Loads pictures from files held in memory and draws parts of them through fastBlit. load checks
 * the size bound, reads and decodes the file, then passes the result through toPictureLayout, so a
 * surface it stores has 32 bits with alpha on top. The loaded flag records the last outcome and
 * lets require skip pictures already there, while checkPng judges a file without touching any
 * picture.
 */
#include "ImageSurface.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstring>

#include "DataFile.h"
#include "FastBlit.h"
#include "PictureBound.h"

namespace {

// The layout SDL_image gives a PNG with alpha on a little-endian machine
// (0xAABBGGRR), which the fast blit copies directly.
constexpr Uint32 kRedMask = 0x000000FFu;
constexpr Uint32 kGreenMask = 0x0000FF00u;
constexpr Uint32 kBlueMask = 0x00FF0000u;
constexpr Uint32 kAlphaMask = 0xFF000000u;

// Only the pixel size, the alpha position and the absence of a colour key count; the order of red,
// green and blue is not compared.
bool inPictureLayout(const SDL_Surface* s) {
    return s->format->BytesPerPixel == 4 && s->format->Amask == kAlphaMask &&
           !(s->flags & SDL_SRCCOLORKEY);
}

Uint32 readPixel(const Uint8* row, int x, int bytesPerPixel) {
    const Uint8* p = row + x * bytesPerPixel;
    switch (bytesPerPixel) {
    case 1:
        return *p;
    case 2:
        return *reinterpret_cast<const Uint16*>(p);
    case 3:
        // Three bytes have no integer type to read them through, so the value is put together in
        // the machine's byte order, as SDL_GetRGBA expects it.
        if (SDL_BYTEORDER == SDL_LIL_ENDIAN)
            return p[0] | (p[1] << 8) | (p[2] << 16);
        return (p[0] << 16) | (p[1] << 8) | p[2];
    default:
        return *reinterpret_cast<const Uint32*>(p);
    }
}

} // namespace

SDL_Surface* ImageSurface::toPictureLayout(SDL_Surface* picture) {
    if (!picture)
        return nullptr;
    if (inPictureLayout(picture))
        return picture;
    const SDL_PixelFormat* format = picture->format;
    const int bytesPerPixel = format->BytesPerPixel;
    // Pixels packed below a byte are not read here (SDL_image unpacks them).
    const bool readable = bytesPerPixel >= 1 && bytesPerPixel <= 4 && format->BitsPerPixel >= 8 &&
                          picture->w > 0 && picture->h > 0 && picture->pixels &&
                          (bytesPerPixel != 1 || format->palette);
    SDL_Surface* converted = readable
                                 ? SDL_CreateRGBSurface(SDL_SWSURFACE, picture->w, picture->h, 32,
                                                        kRedMask, kGreenMask, kBlueMask, kAlphaMask)
                                 : nullptr;
    // If the new surface is missing, the picture is never locked, so this path needs no unlock.
    // The source is freed here as well, since the caller has given it up.
    if (!converted || SDL_LockSurface(picture) != 0) {
        if (converted)
            SDL_FreeSurface(converted);
        SDL_FreeSurface(picture);
        return nullptr;
    }
    const bool keyed = (picture->flags & SDL_SRCCOLORKEY) != 0;
    const Uint32 key = format->colorkey;
    for (int y = 0; y < picture->h; ++y) {
        // Rows are found by pitch, in bytes, because either surface may pad its rows.
        const Uint8* from = static_cast<const Uint8*>(picture->pixels) + y * picture->pitch;
        Uint32* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(converted->pixels) +
                                               y * converted->pitch);
        for (int x = 0; x < picture->w; ++x) {
            const Uint32 value = readPixel(from, x, bytesPerPixel);
            Uint8 r, g, b, a;
            // Formats without an alpha mask give a = 255 here, so their pixels come out opaque. A
            // 24-bit pixel with r = 0x10, g = 0x20, b = 0x30 becomes 0xFF302010.
            SDL_GetRGBA(value, picture->format, &r, &g, &b, &a);
            // The key colour is the picture's transparency.
            if (keyed && value == key)
                a = 0;
            to[x] = (Uint32(a) << 24) | (Uint32(b) << 16) | (Uint32(g) << 8) | r;
        }
    }
    SDL_UnlockSurface(picture);
    SDL_FreeSurface(picture);
    // Blended by its alpha, as SDL_image's own pictures are.
    SDL_SetAlpha(converted, SDL_SRCALPHA, SDL_ALPHA_OPAQUE);
    return converted;
}

bool ImageSurface::load(const char* path) {
    // Over-large pictures are refused from their header, before decoding;
    // then only a regular file is read, whole: a FIFO must not block.
    if (!PictureBound::fileAllows(path))
        return loaded = false;
    DataFile file;
    // A null path or a failed read leaves source null, which passes through toPictureLayout as
    // null and ends as loaded = false. The file object must outlive the decoding below, which
    // reads from its bytes.
    SDL_RWops* source = path && file.read(path) ? file.rwops() : nullptr;
    surface = toPictureLayout(source ? IMG_Load_RW(source, 1) : nullptr);
    loaded = surface != nullptr;
    return loaded;
}

int ImageSurface::blitTo(SDL_Surface* target, int srcX, int srcY, int dstX, int dstY, int width,
                         int height) {
    SDL_Rect source = {static_cast<Sint16>(srcX), static_cast<Sint16>(srcY),
                       static_cast<Uint16>(width), static_cast<Uint16>(height)};
    // Both rectangles are local, so clipping inside the blit does not reach the caller's numbers.
    // Coordinates are narrowed to 16 bits.
    SDL_Rect destination = {static_cast<Sint16>(dstX), static_cast<Sint16>(dstY),
                            static_cast<Uint16>(width), static_cast<Uint16>(height)};
    return fastBlit(surface, &source, target, &destination);
}

bool ImageSurface::checkPng(const char* path) {
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    DataFile file;
    if (!path || !file.read(path))
        return false;
    const std::vector<unsigned char>& bytes = file.bytes();
    // The size is tested first so that memcmp cannot read past a short file; a file of just the 8
    // signature bytes is refused too.
    return bytes.size() > sizeof signature &&
           std::memcmp(bytes.data(), signature, sizeof signature) == 0 &&
           PictureBound::allows(bytes.data(), bytes.size());
}

// A failure is not remembered as final: the next call tries the file again.
bool ImageSurface::require(const char* path) {
    if (loaded)
        return true;
    if (load(path))
        return true;
    std::fprintf(stderr, "Unable to load picture: %s\n", path);
    return false;
}
