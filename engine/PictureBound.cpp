#include "PictureBound.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "WidePath.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Reads at absolute offsets of a source; a read past the end fails.
class HeaderReader {
  public:
    explicit HeaderReader(SDL_RWops* source) : source(source) {}

    bool bytes(long at, void* out, int count) {
        if (at < 0 || SDL_RWseek(source, start + at, RW_SEEK_SET) < 0)
            return false;
        return SDL_RWread(source, out, 1, count) == count;
    }
    long long le(long at, int count) {
        Uint8 b[4] = {};
        if (!bytes(at, b, count))
            return -1;
        long long v = 0;
        for (int i = count - 1; i >= 0; --i)
            v = (v << 8) | b[i];
        return v;
    }
    long long be(long at, int count) {
        Uint8 b[4] = {};
        if (!bytes(at, b, count))
            return -1;
        long long v = 0;
        for (int i = 0; i < count; ++i)
            v = (v << 8) | b[i];
        return v;
    }
    bool startsWith(long at, const char* text) {
        const int n = static_cast<int>(std::strlen(text));
        char b[16] = {};
        return n <= 16 && bytes(at, b, n) && std::memcmp(b, text, n) == 0;
    }

    SDL_RWops* source;
    const long start = SDL_RWtell(source);
};

// Sizes of 0 or less are refused by the decoders themselves.
bool fits(long long width, long long height) {
    return PictureBound::sizeAllowed(width, height);
}

// SDL_image hands libpng whatever its read left in the buffer when the
// bytes run out, so a PNG cut short can make libpng read the same chunk
// over and over, for ever. Every chunk must lie whole within the file, up
// to the end chunk, before the decoder sees it.
bool pngChunksWhole(HeaderReader& r) {
    long at = 8;
    for (;;) {
        const long long length = r.be(at, 4);
        if (length < 0 || length > 0x7FFFFFFFLL)
            return false;
        const long crcAt = at + 8 + static_cast<long>(length);
        Uint8 crc[4];
        if (!r.bytes(crcAt, crc, 4))
            return false;
        if (r.startsWith(at + 4, "IEND"))
            return true;
        at = crcAt + 4;
    }
}

bool pngAllows(HeaderReader& r) {
    if (!r.startsWith(0, "\x89PNG\r\n\x1a\n"))
        return true;
    if (!pngChunksWhole(r))
        return false;
    return !r.startsWith(12, "IHDR") || fits(r.be(16, 4), r.be(20, 4));
}

bool bmpAllows(HeaderReader& r) {
    const long long headerSize = r.le(14, 4);
    if (headerSize == 12)
        return fits(r.le(18, 2), r.le(20, 2));
    const long long width = r.le(18, 4), height = r.le(22, 4);
    if (width < 0 || height < 0)
        return true;
    // Top-down pictures store a negative height.
    return fits(static_cast<Sint32>(width), std::llabs(static_cast<Sint32>(height)));
}

// The decoder makes the first image only, at the size its descriptor gives.
// It skips any byte that starts no block, as the walk does. SDL_image reads
// an extension's sub-blocks until an empty one and takes a failed read for
// a block, so an extension cut short would hold it for ever: every
// sub-block must lie whole within the file, up to its empty one.
bool gifAllows(HeaderReader& r) {
    const long long flags = r.le(10, 1);
    if (flags < 0)
        return true;
    long at = 13;
    if (flags & 0x80)
        at += 3L << ((flags & 7) + 1);
    for (;;) {
        const long long block = r.le(at, 1);
        if (block < 0 || block == 0x3B)
            return true;
        if (block == 0x2C)
            return fits(r.le(at + 5, 2), r.le(at + 7, 2));
        if (block != 0x21) {
            ++at;
            continue;
        }
        if (r.le(at + 1, 1) < 0)
            return true;
        at += 2;
        for (;;) {
            const long long length = r.le(at, 1);
            if (length < 0)
                return false;
            Uint8 last;
            if (length > 0 && !r.bytes(at + static_cast<long>(length), &last, 1))
                return false;
            at += 1 + static_cast<long>(length);
            if (length == 0)
                break;
        }
    }
}

bool jpegAllows(HeaderReader& r) {
    long at = 2;
    for (;;) {
        if (r.le(at, 1) != 0xFF)
            return true;
        long long marker;
        while ((marker = r.le(++at, 1)) == 0xFF) {
        }
        ++at;
        if (marker < 0 || marker == 0xD9 || marker == 0xDA)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            continue;
        const long long length = r.be(at, 2);
        if (length < 2)
            return true;
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame)
            return fits(r.be(at + 5, 2), r.be(at + 3, 2));
        at += static_cast<long>(length);
    }
}

bool pcxAllows(HeaderReader& r) {
    const long long encoding = r.le(2, 1);
    if (encoding != 0 && encoding != 1)
        return true;
    const long long xMin = r.le(4, 2), yMin = r.le(6, 2), xMax = r.le(8, 2), yMax = r.le(10, 2);
    if (xMin < 0 || yMin < 0 || xMax < 0 || yMax < 0)
        return true;
    return fits(static_cast<Sint16>(xMax) - static_cast<Sint16>(xMin) + 1,
                static_cast<Sint16>(yMax) - static_cast<Sint16>(yMin) + 1);
}

// P1 to P6: the width and height are the first two numbers after the
// magic, with # comments running to the end of the line.
bool pnmAllows(HeaderReader& r) {
    long at = 2;
    long long numbers[2] = {};
    for (long long& number : numbers) {
        long long c;
        for (;;) {
            c = r.le(at, 1);
            if (c == '#') {
                while ((c = r.le(++at, 1)) >= 0 && c != '\n' && c != '\r') {
                }
            } else if (c >= 0 && std::isspace(static_cast<int>(c))) {
                ++at;
            } else {
                break;
            }
        }
        if (c < '0' || c > '9')
            return true;
        while ((c = r.le(at, 1)) >= '0' && c <= '9') {
            // Any number this long is over the bound already.
            if (number <= PictureBound::maxPixelBytes)
                number = number * 10 + (c - '0');
            ++at;
        }
    }
    return fits(numbers[0], numbers[1]);
}

bool tiffAllows(HeaderReader& r, bool bigEndian) {
    auto read = [&](long at, int count) { return bigEndian ? r.be(at, count) : r.le(at, count); };
    const long long directory = read(4, 4);
    const long long entries = read(directory, 2);
    if (directory < 8 || entries < 0)
        return true;
    long long width = 1, height = 1;
    for (long long i = 0; i < entries; ++i) {
        const long at = static_cast<long>(directory + 2 + 12 * i);
        const long long tag = read(at, 2), type = read(at + 2, 2);
        if (tag < 0)
            return true;
        if (tag != 256 && tag != 257)
            continue;
        // SHORT or LONG, held in the entry itself.
        const long long value = type == 3 ? read(at + 8, 2) : read(at + 8, 4);
        (tag == 256 ? width : height) = value;
    }
    return fits(width, height);
}

bool webpAllows(HeaderReader& r) {
    if (r.startsWith(12, "VP8 "))
        return fits(r.le(26, 2) & 0x3FFF, r.le(28, 2) & 0x3FFF);
    if (r.startsWith(12, "VP8L")) {
        const long long bits = r.le(21, 4);
        if (bits < 0)
            return true;
        return fits((bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
    }
    if (r.startsWith(12, "VP8X"))
        return fits(r.le(24, 3) + 1, r.le(27, 3) + 1);
    return true;
}

bool lbmAllows(HeaderReader& r) {
    long at = 12;
    for (int chunk = 0; chunk < 64; ++chunk) {
        const long long length = r.be(at + 4, 4);
        if (length < 0)
            return true;
        if (r.startsWith(at, "BMHD"))
            return fits(r.be(at + 8, 2), r.be(at + 10, 2));
        at += 8 + static_cast<long>(length + (length & 1));
    }
    return true;
}

// Each icon's bitmap header gives the size the decoder uses (its height
// counts the mask too).
bool iconAllows(HeaderReader& r) {
    const long long count = r.le(4, 2);
    for (long long i = 0; i < count; ++i) {
        const long long offset = r.le(6 + 16 * i + 12, 4);
        if (offset < 0)
            return true;
        const long long width = r.le(offset + 4, 4), height = r.le(offset + 8, 4);
        if (width < 0 || height < 0)
            continue;
        if (!fits(std::llabs(static_cast<Sint32>(width)), std::llabs(static_cast<Sint32>(height))))
            return false;
    }
    return true;
}

bool tgaAllows(HeaderReader& r) {
    return fits(r.le(12, 2), r.le(14, 2));
}

bool headerAllows(HeaderReader& r) {
    Uint8 magic[4] = {};
    if (!r.bytes(0, magic, 4))
        return true;
    if (magic[0] == 0x89 && magic[1] == 'P')
        return pngAllows(r);
    if (magic[0] == 'B' && magic[1] == 'M')
        return bmpAllows(r);
    if (r.startsWith(0, "GIF8"))
        return gifAllows(r);
    if (magic[0] == 0xFF && magic[1] == 0xD8)
        return jpegAllows(r);
    if (magic[0] == 0x0A)
        return pcxAllows(r);
    if (magic[0] == 'P' && magic[1] >= '1' && magic[1] <= '6')
        return pnmAllows(r);
    if (r.startsWith(0, "II*"))
        return tiffAllows(r, false);
    if (r.startsWith(0, "MM\0*"))
        return tiffAllows(r, true);
    if (r.startsWith(0, "RIFF") && r.startsWith(8, "WEBP"))
        return webpAllows(r);
    // SDL_image's XPM reader trusts the counts in the file and reads past
    // the end of a cut one; the game's pictures are PNGs, so an XPM is
    // refused whatever it holds.
    if (r.startsWith(0, "/* XPM */"))
        return false;
    // SDL_image's GIMP reader trusts every size and offset in the file: a
    // few bytes make it allocate gigabytes, leak or read for ever. The
    // game's pictures are PNGs; a GIMP file is refused whatever it holds.
    if (r.startsWith(0, "gimp xcf "))
        return false;
    if (r.startsWith(0, "FORM"))
        return lbmAllows(r);
    if (magic[0] == 0 && magic[1] == 0 && (magic[2] == 1 || magic[2] == 2) && magic[3] == 0)
        return iconAllows(r);
    return true;
}

} // namespace

bool PictureBound::sizeAllowed(long long width, long long height) {
    if (width <= 0 || height <= 0)
        return true;
    return width <= maxSide && height <= maxSide && width * height * 4 <= maxPixelBytes;
}

bool PictureBound::allows(SDL_RWops* source) {
    if (!source)
        return true;
    HeaderReader reader(source);
    const bool allowed = headerAllows(reader);
    SDL_RWseek(source, reader.start, RW_SEEK_SET);
    return allowed;
}

bool PictureBound::allows(const void* data, std::size_t size) {
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
    const bool allowed = allows(source);
    if (source)
        SDL_RWclose(source);
    return allowed;
}

bool PictureBound::fileAllows(const char* path) {
    // Never waits on a special file: only a regular one is read here.
#ifdef _WIN32
    const int fd = _wopen(WidePath::wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
    if (fd < 0)
        return true;
    struct stat info;
    FILE* file = nullptr;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return true;
    }
    SDL_RWops* source = SDL_RWFromFP(file, SDL_TRUE);
    if (!source) {
        std::fclose(file);
        return true;
    }
    HeaderReader reader(source);
    // TGA has no magic; SDL_image knows it by its name alone.
    const char* dot = std::strrchr(path, '.');
    const bool allowed =
        dot && strcasecmp(dot, ".tga") == 0 ? tgaAllows(reader) : headerAllows(reader);
    SDL_RWclose(source);
    return allowed;
}
