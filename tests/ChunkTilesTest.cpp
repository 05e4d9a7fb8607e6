// A chunk's tiles against its pixels: above each tile's top every pixel of
// its columns is clear, from its bottom down every one is one value, and
// neither bound could be tighter.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "ChunkTiles.h"
#include "OpaqueRuns.h"

namespace {

constexpr Uint32 kTop = 0xFF28485Du, kBody = 0xFF264458u;

// Each column: clear above its profile, kTop for `shade` rows, then kBody.
SDL_Surface* chunk(const std::vector<int>& profile, int shade, int height) {
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, static_cast<int>(profile.size()), height,
                                          32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    for (int x = 0; x < s->w; ++x)
        for (int y = 0; y < height; ++y)
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = y < profile[x] ? 0u
                                                                    : y < profile[x] + shade
                                                                        ? kTop
                                                                        : kBody;
    return s;
}

} // namespace

TEST(ChunkTiles, BoundsAreTheTightestTheColumnsAllow) {
    struct Case {
        const char* name;
        std::vector<int> profile;
        int shade, height;
    };
    std::vector<int> hills(100), flat(70, 12), clear(40, 30), deep(40);
    for (int x = 0; x < 100; ++x)
        hills[x] = 5 + (x * 7) % 19;
    for (int x = 0; x < 40; ++x)
        deep[x] = x < 20 ? 3 : 28; // the body never reaches the bottom here
    const Case cases[] = {{"hills", hills, 4, 40},
                          {"flat, tiles not whole", flat, 3, 30},
                          {"all clear", clear, 2, 30},
                          {"shade to the bottom", deep, 5, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Surface* s = chunk(c.profile, c.shade, c.height);
        OpaqueRuns runs;
        ASSERT_TRUE(runs.build(s));
        ChunkTiles tiles;
        tiles.build(runs, s->w, s->h);
        const int w = ChunkTiles::tileWidth;
        ASSERT_EQ(tiles.count(), (s->w + w - 1) / w);
        for (int t = 0; t < tiles.count(); ++t) {
            const ChunkTiles::Tile& tile = tiles.at(t);
            int top = s->h, bottom = s->h;
            for (int x = t * w; x < std::min(s->w, (t + 1) * w); ++x)
                top = std::min(top, c.profile[x]);
            // The first row from which every pixel of the tile, down to the
            // bottom, is one and the same opaque value.
            auto at = [&](int x, int y) {
                return static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x];
            };
            const Uint32 last = at(t * w, s->h - 1);
            for (int y = s->h - 1; y >= 0 && (last >> 24) == 0xFF; --y) {
                bool same = true;
                for (int x = t * w; x < std::min(s->w, (t + 1) * w); ++x)
                    same = same && at(x, y) == last;
                if (!same)
                    break;
                bottom = y;
            }
            EXPECT_EQ(tile.top, top) << "tile " << t;
            EXPECT_EQ(tile.bottom, std::max(bottom, top)) << "tile " << t;
            if (tile.bottom < s->h) {
                EXPECT_EQ(tile.below, last) << "tile " << t;
            }
        }
        SDL_FreeSurface(s);
    }
}
