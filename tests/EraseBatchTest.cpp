// The erase batch copies the union of the gathered rectangles once; the
// screen must end exactly as with one SDL blit per rectangle, whatever the
// background's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ChangedRegion.h"
#include "EraseBatch.h"
#include "Harness.h"

namespace {

constexpr int W = 200;
constexpr int H = 150;

struct Lcg {
    Uint32 state;
    Uint32 next() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
};

// Every byte of every row, the padding and top bytes included.
void scribble(SDL_Surface* s, Uint32 seed) {
    Lcg lcg{seed};
    for (int y = 0; y < s->h; ++y) {
        Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        for (int i = 0; i < s->pitch; ++i)
            row[i] = static_cast<Uint8>(lcg.next());
    }
}

using harness::differences;

struct Layout {
    const char* name;
    int depth;
    Uint32 r, g, b;
};

class EraseBatchCopy : public ::testing::TestWithParam<Layout> {
  protected:
    void SetUp() override {
        harness::initVideo();
        const Layout& l = GetParam();
        background = SDL_CreateRGBSurface(SDL_SWSURFACE, W, H, l.depth, l.r, l.g, l.b, 0);
        screen = harness::makeSurface(W, H);
        reference = harness::makeSurface(W, H);
        ASSERT_TRUE(background && screen && reference);
        scribble(background, 7);
    }
    void TearDown() override {
        SDL_FreeSurface(background);
        SDL_FreeSurface(screen);
        SDL_FreeSurface(reference);
    }

    // The batch on a scribbled screen against one blit per rectangle.
    int batchDifferences(const std::vector<SDL_Rect>& rects, Uint32 seed) {
        scribble(screen, seed);
        SDL_BlitSurface(screen, nullptr, reference, nullptr);
        SDL_SetClipRect(reference, &screen->clip_rect);
        for (SDL_Rect r : rects) {
            batch.add(screen, background, r.x, r.y, r.w, r.h);
            SDL_Rect at = r;
            SDL_BlitSurface(background, &r, reference, &at);
        }
        batch.copy(background, screen);
        return differences(screen, reference);
    }

    EraseBatch batch;
    SDL_Surface* background = nullptr;
    SDL_Surface* screen = nullptr;
    SDL_Surface* reference = nullptr;
};

TEST_P(EraseBatchCopy, TheUnionLandsAsSeparateBlitsWouldLeaveIt) {
    // Nested, touching, stacked with equal spans, partly and wholly off the
    // surface, and empty.
    const std::vector<SDL_Rect> fixed = {
        {0, 50, 200, 100}, {0, 80, 200, 70}, {40, 30, 1000, 120}, {10, 10, 20, 20},
        {30, 10, 20, 20},  {10, 30, 20, 20}, {-20, -10, 50, 30},  {190, 140, 40, 40},
        {300, 10, 10, 10}, {60, 60, 0, 10},  {100, 0, 50, 5},     {100, 5, 50, 5}};
    EXPECT_EQ(batchDifferences(fixed, 1), 0);

    Lcg lcg{99};
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<SDL_Rect> rects;
        const int count = 1 + lcg.next() % 40;
        for (int i = 0; i < count; ++i)
            rects.push_back({static_cast<Sint16>(lcg.next() % 260 - 30),
                             static_cast<Sint16>(lcg.next() % 200 - 30),
                             static_cast<Uint16>(lcg.next() % 120),
                             static_cast<Uint16>(lcg.next() % 90)});
        EXPECT_EQ(batchDifferences(rects, trial), 0);
    }

    SDL_Rect clip{20, 25, 150, 100};
    SDL_SetClipRect(screen, &clip);
    EXPECT_EQ(batchDifferences(fixed, 2), 0);
}

// The screen's own layout goes by memcpy; the others through SDL.
INSTANTIATE_TEST_SUITE_P(
    Layouts, EraseBatchCopy,
    ::testing::Values(Layout{"same", 32, 0x00FF0000, 0x0000FF00, 0x000000FF},
                      Layout{"swapped", 32, 0x000000FF, 0x0000FF00, 0x00FF0000},
                      Layout{"packed", 24, 0x00FF0000, 0x0000FF00, 0x000000FF}),
    [](const auto& info) { return info.param.name; });

TEST(EraseBatch, KeepsNothingOffTheSurfacesAndForgetsWhatItCopied) {
    harness::initVideo();
    SDL_Surface* background = harness::makeSurface(W, H);
    SDL_Surface* screen = harness::makeSurface(W, H);
    SDL_Surface* before = harness::makeSurface(W, H);
    SDL_FillRect(background, nullptr, 0x123456);
    SDL_FillRect(screen, nullptr, 0);
    SDL_Rect clip{0, 0, 100, 100};
    SDL_SetClipRect(screen, &clip);

    EraseBatch batch;
    batch.add(screen, background, W, 0, 10, 10);
    batch.add(screen, background, 0, -10, 10, 10);
    batch.add(screen, background, 100, 100, 10, 10);
    batch.add(screen, background, 5, 5, 0, 10);
    EXPECT_TRUE(batch.empty());

    batch.add(screen, background, 90, 90, 20, 20);
    EXPECT_FALSE(batch.empty());
    batch.copy(background, screen);
    EXPECT_TRUE(batch.empty());
    EXPECT_EQ(harness::countPixels(screen, 0x123456), 10 * 10);

    SDL_SetClipRect(screen, nullptr);
    SDL_FillRect(screen, nullptr, 0);
    SDL_BlitSurface(screen, nullptr, before, nullptr);
    batch.copy(background, screen);
    EXPECT_EQ(differences(screen, before), 0);

    SDL_FreeSurface(background);
    SDL_FreeSurface(screen);
    SDL_FreeSurface(before);
}

// Painted spans land as an opaque fill of their colour right after the
// erase would: over the background's top byte, the later of two
// overlapping spans winning, whatever order the rows came in and whatever
// part of the screen the copy keeps to.
TEST(EraseBatch, PaintedSpansLandAsFillsAfterTheCopy) {
    harness::initVideo();
    SDL_Surface* background = harness::makeSurface(W, H);
    SDL_Surface* screen = harness::makeSurface(W, H);
    SDL_Surface* reference = harness::makeSurface(W, H);
    scribble(background, 3);
    Lcg lcg{41};
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        scribble(screen, 100 + trial);
        SDL_BlitSurface(screen, nullptr, reference, nullptr);
        EraseBatch batch;
        batch.begin();
        std::vector<SDL_Rect> rects;
        for (int i = 0, n = 1 + lcg.next() % 6; i < n; ++i)
            rects.push_back({static_cast<Sint16>(lcg.next() % 180),
                             static_cast<Sint16>(lcg.next() % 130),
                             static_cast<Uint16>(10 + lcg.next() % 90),
                             static_cast<Uint16>(5 + lcg.next() % 60)});
        for (const SDL_Rect& r : rects)
            batch.add(screen, background, r.x, r.y, r.w, r.h);
        // Spans inside the rectangles: rows up and down, some side by side,
        // some over others, as two chunks of a floor give them.
        struct Painted {
            int y, x1, x2;
            Uint32 colour;
        };
        std::vector<Painted> spans;
        for (int i = 0, n = lcg.next() % 120; i < n; ++i) {
            const SDL_Rect& r = rects[lcg.next() % rects.size()];
            const int y = r.y + static_cast<int>(lcg.next() % r.h);
            const int x1 = r.x + static_cast<int>(lcg.next() % r.w);
            const int x2 = std::min({x1 + 1 + static_cast<int>(lcg.next() % 40), r.x + r.w, W});
            if (y >= H || x1 >= W)
                continue;
            spans.push_back({y, x1, x2, lcg.next() | 0xFF000000u});
            ASSERT_TRUE(batch.paint(screen, background, y, x1, x2, spans.back().colour));
        }
        batch.end();
        // Half the trials keep to a part of the screen.
        ChangedRegion within;
        within.startEmpty();
        within.add(lcg.next() % 100, lcg.next() % 80, 40 + lcg.next() % 100, 30 + lcg.next() % 70);
        within.add(lcg.next() % 150, lcg.next() % 120, 50, 30);
        within.build(W, H);
        const bool kept = trial % 2 == 1;
        if (kept)
            batch.keepOnly(within);
        batch.copy(background, screen);

        // The reference: one blit per rectangle, then one fill per span.
        std::vector<char> inside(W * H, 1);
        if (kept) {
            std::fill(inside.begin(), inside.end(), 0);
            for (const SDL_Rect& p : within.pieces())
                for (int y = p.y; y < p.y + p.h; ++y)
                    for (int x = p.x; x < p.x + p.w; ++x)
                        inside[y * W + x] = 1;
        }
        auto pixel = [](SDL_Surface* s, int x, int y) -> Uint32& {
            return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
        };
        for (const SDL_Rect& r : rects)
            for (int y = r.y; y < std::min(r.y + r.h, H); ++y)
                for (int x = r.x; x < std::min(r.x + r.w, W); ++x)
                    if (inside[y * W + x])
                        pixel(reference, x, y) = pixel(background, x, y);
        for (const Painted& p : spans)
            for (int x = p.x1; x < p.x2; ++x)
                if (inside[p.y * W + x])
                    pixel(reference, x, p.y) =
                        (pixel(reference, x, p.y) & 0xFF000000u) | (p.colour & 0x00FFFFFFu);
        EXPECT_EQ(differences(screen, reference), 0);
    }
    SDL_FreeSurface(background);
    SDL_FreeSurface(screen);
    SDL_FreeSurface(reference);
}

} // namespace
