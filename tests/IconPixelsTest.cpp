// The window icon's data as _NET_WM_ICON wants it, from the icon set's PNGs.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "IconPixels.h"

namespace {

// Gives IconPixels::of encoded PNG bytes and compares the flat array it returns with the same
// files decoded separately by SDL_image. The paths are relative to the working directory, and a
// file that cannot be opened reads as an empty vector, which the test's first assertions stop on.
// The array is a chain of blocks, one per decoded picture: width, height, then the pixels row by
// row. The test steps through it with a running start index.
std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::string icon(int size) {
    const std::string s = std::to_string(size);
    return "../dist/icons/hicolor/" + s + "x" + s + "/apps/fathomdrift.png";
}

} // namespace

TEST(IconPixels, HoldEverySizeThatDecodesAsArgbRows) {
    std::vector<unsigned char> small = readFile(icon(16));
    std::vector<unsigned char> large = readFile(icon(32));
    ASSERT_FALSE(small.empty()) << "run from the build folder";
    ASSERT_FALSE(large.empty());
    const unsigned char notPng[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};

    // The undecodable entry stands between two good ones, so the exact size shows that it is
    // dropped without a gap and without ending the list: 258 + 1026 = 1284 elements.
    std::vector<unsigned long> data = IconPixels::of(
        {{small.data(), small.size()}, {notPng, sizeof notPng}, {large.data(), large.size()}});
    ASSERT_EQ(data.size(), 2u + 16 * 16 + 2u + 32 * 32);
    EXPECT_EQ(data[0], 16u);
    EXPECT_EQ(data[1], 16u);
    const size_t second = 2 + 16 * 16;
    EXPECT_EQ(data[second], 32u);
    EXPECT_EQ(data[second + 1], 32u);
    // Each pixel is the picture's own colour and alpha as 0xAARRGGBB, and the
    // tile has a transparent margin around an opaque middle.
    size_t start = 0;
    for (int size : {16, 32}) {
        SDL_Surface* picture = IMG_Load(icon(size).c_str());
        ASSERT_NE(picture, nullptr);
        int wrong = 0;
        SDL_LockSurface(picture);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const Uint8* p = static_cast<const Uint8*>(picture->pixels) + y * picture->pitch +
                                 x * picture->format->BytesPerPixel;
                // Zeroed first, because a picture with fewer than four bytes per pixel fills only
                // part of it.
                Uint32 value = 0;
                std::memcpy(&value, p, picture->format->BytesPerPixel);
                Uint8 r, g, b, a;
                SDL_GetRGBA(value, picture->format, &r, &g, &b, &a);
                const unsigned long expected =
                    (unsigned long)a << 24 | (unsigned long)r << 16 | (unsigned long)g << 8 | b;
                wrong += data[start + 2 + y * size + x] != expected;
            }
        SDL_UnlockSurface(picture);
        SDL_FreeSurface(picture);
        EXPECT_EQ(wrong, 0) << size;
        EXPECT_EQ(data[start + 2] >> 24, 0u) << "corner of " << size;
        // For size 16 this is element 2 + 8 * 16 + 8 = 138 of its block.
        EXPECT_EQ(data[start + 2 + (size / 2) * size + size / 2] >> 24, 0xFFu) << size;
        start += 2 + size * size;
    }
    EXPECT_TRUE(IconPixels::of({{notPng, sizeof notPng}}).empty());
}
