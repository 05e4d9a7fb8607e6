// The picture size bound, read from each format's header before decoding:
// a header naming a picture over the bound is refused, one within it (or a
// file that is no picture, or cut short) is left to the decoder.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "Harness.h"
#include "PictureBound.h"

namespace {

using Bytes = std::vector<unsigned char>;

void put(Bytes& b, std::size_t at, unsigned long long value, int count, bool bigEndian) {
    if (b.size() < at + count)
        b.resize(at + count);
    for (int i = 0; i < count; ++i) {
        const int shift = 8 * (bigEndian ? count - 1 - i : i);
        b[at + i] = static_cast<unsigned char>(value >> shift);
    }
}
void le(Bytes& b, std::size_t at, unsigned long long v, int n) {
    put(b, at, v, n, false);
}
void be(Bytes& b, std::size_t at, unsigned long long v, int n) {
    put(b, at, v, n, true);
}
void text(Bytes& b, std::size_t at, const std::string& s) {
    if (b.size() < at + s.size())
        b.resize(at + s.size());
    std::copy(s.begin(), s.end(), b.begin() + at);
}

// The signature, the header chunk and the end chunk (the bound reads no
// checksum; the decoder does).
Bytes png(unsigned w, unsigned h) {
    Bytes b;
    text(b, 0, "\x89PNG\r\n\x1a\n");
    be(b, 8, 13, 4);
    text(b, 12, "IHDR");
    be(b, 16, w, 4);
    be(b, 20, h, 4);
    text(b, 24, std::string("\x08\x06\0\0\0", 5));
    be(b, 29, 0, 4);
    be(b, 33, 0, 4);
    text(b, 37, "IEND");
    be(b, 41, 0xAE426082u, 4);
    return b;
}

// A chunk of the given type and data, inserted before the end chunk.
Bytes withChunk(Bytes b, const std::string& type, std::size_t length, std::size_t bytesGiven) {
    Bytes chunk;
    be(chunk, 0, length, 4);
    text(chunk, 4, type);
    chunk.resize(8 + bytesGiven, 0x5A);
    b.insert(b.end() - 12, chunk.begin(), chunk.end());
    return b;
}

Bytes bmp(long w, long h) {
    Bytes b;
    text(b, 0, "BM");
    le(b, 14, 40, 4);
    le(b, 18, static_cast<unsigned long>(w), 4);
    le(b, 22, static_cast<unsigned long>(h), 4);
    le(b, 28, 32, 2);
    return b;
}

Bytes bmpCore(unsigned w, unsigned h) {
    Bytes b;
    text(b, 0, "BM");
    le(b, 14, 12, 4);
    le(b, 18, w, 2);
    le(b, 20, h, 2);
    return b;
}

// A global colour table, a comment extension, then the first image.
Bytes gif(unsigned w, unsigned h) {
    Bytes b;
    text(b, 0, "GIF89a");
    le(b, 6, 10, 2);
    le(b, 8, 10, 2);
    le(b, 10, 0x81, 1); // a table of 4 colours
    std::size_t at = 13 + 12;
    text(b, at, std::string("\x21\xFE\x05hello\x00", 9));
    at += 9;
    le(b, at, 0x2C, 1);
    le(b, at + 5, w, 2);
    le(b, at + 7, h, 2);
    le(b, at + 9, 0, 1);
    return b;
}

// A GIF whose first image follows a graphic-control extension, cut after
// the given number of bytes (0: whole).
Bytes gifWithControl(unsigned w, unsigned h, std::size_t cutAt = 0) {
    Bytes b;
    text(b, 0, "GIF89a");
    le(b, 6, w, 2);
    le(b, 8, h, 2);
    le(b, 10, 0x80, 1); // a table of 2 colours
    std::size_t at = 13 + 6;
    text(b, at, std::string("\x21\xF9\x04\x01\x00\x00\x00\x00", 8));
    at += 8;
    le(b, at, 0x2C, 1);
    le(b, at + 5, w, 2);
    le(b, at + 7, h, 2);
    le(b, at + 9, 0, 1);
    text(b, at + 10, std::string("\x02\x02\x44\x01\x00\x3B", 6));
    if (cutAt)
        b.resize(cutAt);
    return b;
}

// An XPM of one colour, cut after the given number of its rows' bytes.
Bytes xpm(int w, int h, std::size_t rowBytes) {
    std::string s = "/* XPM */\nstatic char *p[] = {\n\"" + std::to_string(w) + " " +
                    std::to_string(h) + " 1 1\",\n\". c #FF0000\",\n";
    std::string rows;
    for (int y = 0; y < h; ++y)
        rows += "\"" + std::string(w, '.') + "\",\n";
    s += rows.substr(0, std::min(rowBytes, rows.size()));
    if (rowBytes >= rows.size())
        s += "};\n";
    return Bytes(s.begin(), s.end());
}

// SOI, an APP0 segment, then a frame header of the given kind.
Bytes jpeg(unsigned w, unsigned h, unsigned frameMarker) {
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE0};
    be(b, 4, 16, 2);
    text(b, 6, "JFIF");
    const std::size_t at = 4 + 16;
    le(b, at, 0xFF, 1);
    le(b, at + 1, frameMarker, 1);
    be(b, at + 2, 17, 2);
    le(b, at + 4, 8, 1);
    be(b, at + 5, h, 2);
    be(b, at + 7, w, 2);
    le(b, at + 9, 3, 1);
    return b;
}

Bytes pcx(unsigned xMax, unsigned yMax) {
    Bytes b = {0x0A, 5, 1, 8};
    le(b, 4, 0, 2);
    le(b, 6, 0, 2);
    le(b, 8, xMax, 2);
    le(b, 10, yMax, 2);
    b.resize(128);
    return b;
}

Bytes fromText(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// An image file directory of two entries: the width as a SHORT, the height
// as a LONG.
Bytes tiff(unsigned w, unsigned h, bool bigEndian) {
    Bytes b;
    text(b, 0, bigEndian ? std::string("MM\0*", 4) : std::string("II*\0", 4));
    put(b, 4, 8, 4, bigEndian);
    put(b, 8, 2, 2, bigEndian);
    put(b, 10, 256, 2, bigEndian);
    put(b, 12, 3, 2, bigEndian);
    put(b, 14, 1, 4, bigEndian);
    put(b, 18, w, 2, bigEndian);
    put(b, 22, 257, 2, bigEndian);
    put(b, 24, 4, 2, bigEndian);
    put(b, 26, 1, 4, bigEndian);
    put(b, 30, h, 4, bigEndian);
    return b;
}

Bytes webp(const char* kind) {
    Bytes b;
    text(b, 0, "RIFF");
    le(b, 4, 100, 4);
    text(b, 8, "WEBP");
    text(b, 12, kind);
    le(b, 16, 80, 4);
    return b;
}
Bytes webpLossy(unsigned w, unsigned h) {
    Bytes b = webp("VP8 ");
    text(b, 23, "\x9D\x01\x2A");
    le(b, 26, w, 2);
    le(b, 28, h, 2);
    return b;
}
Bytes webpLossless(unsigned w, unsigned h) {
    Bytes b = webp("VP8L");
    le(b, 20, 0x2F, 1);
    le(b, 21, (w - 1) | (static_cast<unsigned long long>(h - 1) << 14), 4);
    return b;
}
Bytes webpExtended(unsigned w, unsigned h) {
    Bytes b = webp("VP8X");
    le(b, 24, w - 1, 3);
    le(b, 27, h - 1, 3);
    return b;
}

Bytes xcf(unsigned w, unsigned h) {
    Bytes b;
    text(b, 0, std::string("gimp xcf file\0", 14));
    be(b, 14, w, 4);
    be(b, 18, h, 4);
    be(b, 22, 0, 4);
    return b;
}

// A chunk before the bitmap header, as paint programs write them.
Bytes lbm(unsigned w, unsigned h) {
    Bytes b;
    text(b, 0, "FORM");
    be(b, 4, 100, 4);
    text(b, 8, "ILBM");
    text(b, 12, "ANNO");
    be(b, 16, 3, 4);
    text(b, 20, "abc");
    text(b, 24, "BMHD");
    be(b, 28, 20, 4);
    be(b, 32, w, 2);
    be(b, 34, h, 2);
    b.resize(52);
    return b;
}

// Two icons; the second one's bitmap header names the size.
Bytes icon(long w, long h) {
    Bytes b = {0, 0, 1, 0};
    le(b, 4, 2, 2);
    le(b, 6 + 12, 38, 4);
    le(b, 6 + 16 + 12, 38 + 40, 4);
    le(b, 38, 40, 4);
    le(b, 42, 16, 4);
    le(b, 46, 32, 4);
    le(b, 78, 40, 4);
    le(b, 82, static_cast<unsigned long>(w), 4);
    le(b, 86, static_cast<unsigned long>(h), 4);
    return b;
}

Bytes cut(Bytes b, std::size_t size) {
    b.resize(size);
    return b;
}

struct Case {
    const char* what;
    Bytes bytes;
    bool allowed;
};

} // namespace

TEST(PictureBound, SizesAtAndBeyondTheBound) {
    EXPECT_TRUE(PictureBound::sizeAllowed(5120, 128)); // the explosion strip
    EXPECT_TRUE(PictureBound::sizeAllowed(4096, 4096));
    EXPECT_TRUE(PictureBound::sizeAllowed(8192, 2048));
    EXPECT_FALSE(PictureBound::sizeAllowed(4097, 4096));
    EXPECT_FALSE(PictureBound::sizeAllowed(8193, 1));
    EXPECT_FALSE(PictureBound::sizeAllowed(1, 8193));
    EXPECT_FALSE(PictureBound::sizeAllowed(16000, 16000));
    EXPECT_FALSE(PictureBound::sizeAllowed(0xFFFFFFFFLL, 0xFFFFFFFFLL));
    // Nothing to bound: the decoders refuse these themselves.
    EXPECT_TRUE(PictureBound::sizeAllowed(0, 100000));
}

TEST(PictureBound, HeadersOfEveryFormat) {
    const Case cases[] = {
        {"png small", png(96, 44), true},
        {"png huge", png(16000, 16000), false},
        {"png too wide", png(9000, 1), false},
        {"png too many pixels", png(4097, 4096), false},
        {"png width over 31 bits", png(0x80000000u, 1), false},
        {"bmp small", bmp(96, 44), true},
        {"bmp huge", bmp(20000, 10), false},
        {"bmp top-down huge", bmp(9000, -9000), false},
        {"bmp top-down small", bmp(96, -44), true},
        {"bmp core header huge", bmpCore(9000, 9000), false},
        {"gif small", gif(100, 100), true},
        {"gif huge first image", gif(10000, 10000), false},
        {"jpeg baseline small", jpeg(100, 80, 0xC0), true},
        {"jpeg baseline huge", jpeg(9000, 9000, 0xC0), false},
        {"jpeg progressive huge", jpeg(60000, 100, 0xC2), false},
        {"pcx small", pcx(95, 43), true},
        {"pcx huge", pcx(9999, 9999), false},
        {"pnm small", fromText("P5 100 100 255\n"), true},
        {"pnm huge with a comment", fromText("P6\n# made here\n9000 10\n255\n"), false},
        {"pnm number past any bound", fromText("P4\n99999999999999999999999 1\n"), false},
        {"tiff little-endian huge", tiff(20000, 20000, false), false},
        {"tiff big-endian small", tiff(100, 100, true), true},
        {"webp lossy huge", webpLossy(16383, 16383), false},
        {"webp lossless small", webpLossless(100, 50), true},
        {"webp lossless huge", webpLossless(16384, 16384), false},
        {"webp extended huge", webpExtended(20000, 20000), false},
        {"xcf huge", xcf(10000, 10000), false},
        // Refused whatever its size: SDL_image's reader trusts the file.
        {"xcf small", xcf(64, 64), false},
        {"lbm huge", lbm(10000, 10000), false},
        {"lbm small", lbm(320, 200), true},
        {"icon huge", icon(10000, 20000), false},
        {"icon small", icon(32, 64), true},
        // Left to the decoder.
        {"not a picture", fromText("This is not a picture.\n"), true},
        {"empty", Bytes(), true},
        {"png cut in the header", cut(png(16000, 16000), 18), false},
        // SDL_image would let libpng loop on these.
        {"png without its end chunk", cut(png(96, 44), 33), false},
        {"png cut in its end chunk", cut(png(96, 44), 44), false},
        {"png chunk longer than the file", withChunk(png(96, 44), "tRNS", 4000, 6), false},
        {"png chunk length over 31 bits", withChunk(png(96, 44), "tEXt", 0x80000000u, 6), false},
        {"png with a whole extra chunk", withChunk(png(96, 44), "tEXt", 6, 6 + 4), true},
        // SDL_image would read an extension cut short for ever.
        {"gif cut in a comment before its image", cut(gif(10000, 10000), 30), false},
        {"gif cut in its graphic-control extension", gifWithControl(24, 24, 13 + 6 + 4), false},
        {"gif cut before an extension's end", gifWithControl(24, 24, 13 + 6 + 7), false},
        {"gif cut after an extension", gifWithControl(24, 24, 13 + 6 + 8), true},
        {"gif whole with its extension", gifWithControl(24, 24), true},
        {"gif cut where a block starts", cut(gif(100, 100), 25), true},
        // SDL_image reads a cut XPM past its end; the game refuses XPM.
        {"xpm whole", xpm(4, 4, 1000), false},
        {"xpm cut after its first row", xpm(10, 10, 13), false},
        {"xpm cut in its last row", xpm(4, 4, 3 * 8 + 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PictureBound::allows(c.bytes.data(), c.bytes.size()), c.allowed);
    }
}

TEST(PictureBound, TheSourceIsLeftWhereItWas) {
    const Bytes bytes = png(96, 44);
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_NE(source, nullptr);
    SDL_RWseek(source, 0, RW_SEEK_SET);
    EXPECT_TRUE(PictureBound::allows(source));
    EXPECT_EQ(SDL_RWtell(source), 0);
    SDL_RWclose(source);
}

// The game's own pictures pass; files are read from their headers, TGA
// (no magic) by its name; a special file or a missing one is left to the
// loader without waiting on it.
TEST(PictureBound, Files) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator("../resources")) {
        if (entry.path().extension() != ".png")
            continue;
        SCOPED_TRACE(entry.path().string());
        EXPECT_TRUE(PictureBound::fileAllows(entry.path().c_str()));
    }
    auto write = [](const std::string& path, const Bytes& bytes) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };
    Bytes tga(18);
    tga[2] = 2;
    le(tga, 12, 9000, 2);
    le(tga, 14, 9000, 2);
    tga[16] = 32;
    const std::string hugeTga = harness::tempPath("huge.tga");
    write(hugeTga, tga);
    EXPECT_FALSE(PictureBound::fileAllows(hugeTga.c_str()));
    // The same bytes under another name are no TGA to SDL_image.
    const std::string other = harness::tempPath("huge.bin");
    write(other, tga);
    EXPECT_TRUE(PictureBound::fileAllows(other.c_str()));
    const std::string hugePng = harness::tempPath("huge.png");
    write(hugePng, png(16000, 16000));
    EXPECT_FALSE(PictureBound::fileAllows(hugePng.c_str()));
    EXPECT_TRUE(PictureBound::fileAllows(harness::tempPath("missing.png").c_str()));
    const std::string fifo = harness::tempPath("fifo.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(PictureBound::fileAllows(fifo.c_str()));
}
