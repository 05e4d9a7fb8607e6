#pragma once
#include <SDL.h>

#include <cstddef>

// The largest picture the game agrees to decode. The dimensions are read
// from the file's header before any pixel is decoded, so a small file that
// claims a huge picture costs nothing but the header read. A PNG is also
// refused unless its chunks lie whole within the file up to its end chunk:
// SDL_image does not stop libpng at the end of the bytes; a GIF unless the
// extensions before its first image lie whole within the file. A GIMP file
// (XCF) and an XPM are always refused: SDL_image's readers of them are not
// safe on a broken one.
//
// Headers read: PNG, BMP, GIF (its first image), JPEG, PCX, PNM, TGA, TIFF
// (first image), WebP, LBM and ICO/CUR. The other format SDL_image knows
// (XV) stores every pixel in the file uncompressed, so what it decodes to
// stays within a few times the file's own size.
class PictureBound {
  public:
    // Far above the game's largest picture (the 5120 x 128 explosion strip).
    static constexpr long long maxSide = 8192;
    // 32-bit pixels: 64 MiB, a 4096 x 4096 square.
    static constexpr long long maxPixelBytes = 64LL << 20;

    static bool sizeAllowed(long long width, long long height);
    // False for a GIMP file or an XPM, when the header names a picture
    // over the bound, or when a PNG's chunks or a GIF's extensions run
    // past the end. True otherwise, also
    // when the format is not one of the above or the header is cut short
    // (decoding then fails or stays small on its own). The source is left
    // where it was.
    static bool allows(SDL_RWops* source);
    static bool allows(const void* data, std::size_t size);
    // A file that cannot be opened is left to the loader to report.
    static bool fileAllows(const char* path);
};
