// The erase batch copies the union of the gathered rectangles once; the
// screen must end exactly as with one SDL blit per rectangle, whatever the
// background's layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ChangedRegion.h"
#include "EraseBatch.h"
#include "Harness.h"
#include "OpaqueRuns.h"

namespace {

// Compares the erase batch with plain SDL blits. The parameterised fixture fills a background with
// pseudo-random bytes, gathers rectangles in the batch while blitting the same ones singly to a
// reference surface, then copies the batch and counts differing pixels. This is repeated for three
// background layouts, for fixed and random rectangles, and with a clip set on the screen. A
// separate test covers what the batch refuses to keep and that copying empties it.
constexpr int W = 200;
constexpr int H = 150;

// A small generator with a fixed seed, so a failing trial comes out the same on the next run. The
// state wraps at 32 bits, and the shift drops the lowest bits, which repeat after very short
// periods in such a generator.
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
        // The whole screen is copied before the clip is carried over. Setting the new clip first
        // would keep this blit inside it and leave old pixels outside, which would then count as
        // differences.
        SDL_BlitSurface(screen, nullptr, reference, nullptr);
        SDL_SetClipRect(reference, &screen->clip_rect);
        for (SDL_Rect r : rects) {
            batch.add(screen, background, r.x, r.y, r.w, r.h);
            // SDL writes the clipped rectangle back into the destination argument, so the blit
            // gets a copy of its own.
            SDL_Rect at = r;
            SDL_BlitSurface(background, &r, reference, &at);
        }
        // Copying also empties the batch, which lets the next call on the same fixture start from
        // nothing.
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
        // Between 1 and 40 rectangles, with x from -30 to 229 and y from -30 to 169, so some hang
        // over an edge or miss the 200 by 150 surface. The subtraction wraps in unsigned
        // arithmetic, and the cast to Sint16 turns it into the negative value. Braces fix the
        // order of the four draws.
        const int count = 1 + lcg.next() % 40;
        for (int i = 0; i < count; ++i)
            rects.push_back({static_cast<Sint16>(lcg.next() % 260 - 30),
                             static_cast<Sint16>(lcg.next() % 200 - 30),
                             static_cast<Uint16>(lcg.next() % 120),
                             static_cast<Uint16>(lcg.next() % 90)});
        EXPECT_EQ(batchDifferences(rects, trial), 0);
    }

    // Repeats the fixed set with writing limited to columns 20 to 169 and rows 25 to 124;
    // batchDifferences gives the reference the same clip.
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
    // Four rectangles with nothing to copy: one starts just past the right edge, one ends at row
    // -1, one lies on the surface but outside the clip, and one has no width.
    batch.add(screen, background, W, 0, 10, 10);
    batch.add(screen, background, 0, -10, 10, 10);
    batch.add(screen, background, 100, 100, 10, 10);
    batch.add(screen, background, 5, 5, 0, 10);
    EXPECT_TRUE(batch.empty());

    batch.add(screen, background, 90, 90, 20, 20);
    EXPECT_FALSE(batch.empty());
    batch.copy(background, screen);
    EXPECT_TRUE(batch.empty());
    // The 20 by 20 rectangle at 90,90 is cut to the clip, which ends at 100, and leaves 10 by 10.
    EXPECT_EQ(harness::countPixels(screen, 0x123456), 10 * 10);

    // The clip is lifted first, since SDL_FillRect also obeys it, and so that anything the batch
    // still held could land anywhere on the screen.
    SDL_SetClipRect(screen, nullptr);
    SDL_FillRect(screen, nullptr, 0);
    SDL_BlitSurface(screen, nullptr, before, nullptr);
    batch.copy(background, screen);
    EXPECT_EQ(differences(screen, before), 0);

    SDL_FreeSurface(background);
    SDL_FreeSurface(screen);
    SDL_FreeSurface(before);
}

// Layers land as an opaque copy of their surfaces' opaque runs right
// after the erase would: an opaque pixel's colour over the background's top
// byte, a clear one leaving the background, a later layer over an earlier
// one, only inside the kept rectangles and whatever part of the screen the
// copy keeps to.
TEST(EraseBatch, LayersLandAsCopiesRightAfterTheErase) {
    harness::initVideo();
    SDL_Surface* background = harness::makeSurface(W, H);
    SDL_Surface* screen = harness::makeSurface(W, H);
    SDL_Surface* reference = harness::makeSurface(W, H);
    SDL_Surface* sources[2] = {harness::makeSurface(W, H, true), harness::makeSurface(W, H, true)};
    ASSERT_TRUE(background && screen && reference && sources[0] && sources[1]);
    scribble(background, 3);
    auto pixel = [](SDL_Surface* s, int x, int y) -> Uint32& {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
    };
    // Clear and opaque pixels only, in runs, as a sea-floor chunk has them.
    Lcg lcg{41};
    OpaqueRuns runs[2];
    for (int k = 0; k < 2; ++k) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                pixel(sources[k], x, y) = (x / 7 + y / 5 + lcg.next() % 3) % 3 == 0
                                              ? 0x00FFFFFFu & lcg.next()
                                              : 0xFF000000u | (lcg.next() % 4 * 0x111111u);
        ASSERT_TRUE(runs[k].build(sources[k]));
    }
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        scribble(screen, 100 + trial);
        SDL_BlitSurface(screen, nullptr, reference, nullptr);
        EraseBatch batch;
        batch.begin();
        std::vector<SDL_Rect> rects;
        for (int i = 0, n = 1 + lcg.next() % 6; i < n; ++i) {
            rects.push_back({static_cast<Sint16>(lcg.next() % 180),
                             static_cast<Sint16>(lcg.next() % 130),
                             static_cast<Uint16>(10 + lcg.next() % 90),
                             static_cast<Uint16>(5 + lcg.next() % 60)});
            batch.add(screen, background, rects.back().x, rects.back().y, rects.back().w,
                      rects.back().h);
        }
        // Two layers side by side with some overlap, as two chunks of a
        // floor lie; their sources read from other places than they land.
        struct Laid {
            SDL_Surface* source;
            const OpaqueRuns& runs;
            int sx, sy, x, y, w, h;
        };
        const int seam = 40 + static_cast<int>(lcg.next() % 120);
        const int top = static_cast<int>(lcg.next() % 100);
        const Laid laid[2] = {
            {sources[0], runs[0], 3, 2, 0, top, seam + 6, H - top - 2},
            {sources[1], runs[1], 0, 5, seam, top + 4, W - seam, H - top - 9},
        };
        for (const Laid& l : laid)
            ASSERT_TRUE(batch.paint(screen, background, l.runs, l.sx, l.sy, l.x, l.y, l.w, l.h));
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

        // The reference: one blit per rectangle, then each layer's pixels.
        std::vector<char> inside(W * H, 0);
        for (const SDL_Rect& r : rects)
            for (int y = r.y; y < std::min(r.y + r.h, H); ++y)
                for (int x = r.x; x < std::min(r.x + r.w, W); ++x)
                    inside[y * W + x] = 1;
        if (kept) {
            std::vector<char> part(W * H, 0);
            for (const SDL_Rect& p : within.pieces())
                for (int y = p.y; y < p.y + p.h; ++y)
                    for (int x = p.x; x < p.x + p.w; ++x)
                        part[y * W + x] = 1;
            for (int i = 0; i < W * H; ++i)
                inside[i] = inside[i] && part[i];
        }
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (inside[y * W + x])
                    pixel(reference, x, y) = pixel(background, x, y);
        for (const Laid& l : laid)
            for (int y = l.y; y < l.y + l.h; ++y)
                for (int x = l.x; x < l.x + l.w; ++x) {
                    const Uint32 p = pixel(l.source, l.sx + x - l.x, l.sy + y - l.y);
                    if (inside[y * W + x] && (p >> 24) == 0xFF)
                        pixel(reference, x, y) =
                            (pixel(reference, x, y) & 0xFF000000u) | (p & 0x00FFFFFFu);
                }
        EXPECT_EQ(differences(screen, reference), 0);
    }
    for (SDL_Surface* s : {background, screen, reference, sources[0], sources[1]})
        SDL_FreeSurface(s);
}

} // namespace
