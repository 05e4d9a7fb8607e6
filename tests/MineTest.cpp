// Moored and rising mines: lights, explosion, chain, leaving the screen,
// rising into view and the drawing order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "BaseEngine.h"
#include "Harness.h"
#include "NavalMine.h"
#include "RisingMine.h"

namespace {

// Checks naval mines by building one at a chosen place, feeding it hand-picked millisecond steps
// through update(), and reading its public fields or the pixels that draw() leaves. One engine
// with an 1100 by 750 window serves a whole test suite through this pointer, so mines take it raw
// and must not outlive the suite. The timing and movement tests set fields such as exploding and
// detonated directly instead of staging a hit. The drawing tests fill the screen with one known
// colour first, then count or compare the pixels that differ from it.
std::unique_ptr<BaseEngine> engine;

class MineTest : public ::testing::Test {
  protected:
    // Runs once per suite, not per test. MineDrawTest inherits it, so that suite builds an engine
    // of its own after this one is torn down.
    static void SetUpTestSuite() {
        harness::initVideo();
        engine = std::make_unique<BaseEngine>(50);
        ASSERT_EQ(0, engine->start("t", 1100, 750, "", 20));
    }
    static void TearDownTestSuite() {
        // Shut down while the object still exists; reset() then clears the pointer for the next
        // suite to fill.
        engine->shutDown();
        engine.reset();
    }
};

// The chain starts 97 pixels below the mine's y, so 200 gives 297 and 300 gives 397.
TEST_F(MineTest, IsBuiltFromItsPicturesWithTheChainJustBelowIt) {
    NavalMine mine(engine.get(), 400, 200);
    ASSERT_TRUE(NavalMine::explosionImage.loaded);
    EXPECT_EQ(ObjectKind::Mine, mine.kind);
    EXPECT_TRUE(mine.visible);
    EXPECT_FALSE(mine.exploding);
    EXPECT_FALSE(mine.detonated);
    EXPECT_DOUBLE_EQ(297.0, mine.chainTop);
    // The draw width comes from the whole explosion strip plus one, not from a single 128 pixel
    // frame. The left edge test below relies on this large value.
    EXPECT_EQ(NavalMine::explosionImage.surface->w + 1, mine.drawWidth);
    // The height reaches from the mine's y to the bottom of the 750 pixel window, leaving room for
    // the chain.
    EXPECT_EQ(750 - 200, mine.drawHeight);
    EXPECT_EQ(NavalMine::mineImage.surface, mine.getImageSurface());

    RisingMine rising(engine.get(), 400, 300);
    EXPECT_EQ(ObjectKind::Mine, rising.kind);
    EXPECT_DOUBLE_EQ(397.0, rising.chainTop);
    EXPECT_EQ(450, rising.drawHeight);
}

// The 18 is added before the fraction is dropped, and truncation goes towards zero: -20.5 + 18 =
// -2.5 gives -2, not -3. The negative rows matter because truncating first gives a different pixel
// there.
TEST_F(MineTest, CollisionPositionIsTheBodyOffsetBy18TruncatedAfterAdding) {
    struct Case {
        double x, y;
        int getX, getY;
    } cases[] = {
        {400.0, 200.0, 418, 218},
        {400.9, 200.5, 418, 218},
        {-17.5, 130.0, 0, 148}, // trunc(0.5), not trunc(-17.5) + 18
        {-20.5, 130.0, -2, 148},
    };
    for (const Case& c : cases) {
        NavalMine mine(engine.get(), 0, 0);
        mine.x = c.x;
        mine.y = c.y;
        EXPECT_EQ(c.getX, mine.getX()) << c.x;
        EXPECT_EQ(c.getY, mine.getY()) << c.y;
    }
}

// The frame offset is the time within the current second, divided by 100 and rounded down, times
// the 15 pixel frame width. For 2950 that is 950, frame 9, offset 135.
TEST_F(MineTest, LightsShowTenFramesOfAHundredMillisecondsEverySecond) {
    struct Case {
        int time, offset;
    } cases[] = {{0, 0},     {99, 0},    {100, 15}, {199, 15}, {200, 30},  {550, 75},
                 {900, 135}, {999, 135}, {1000, 0}, {1099, 0}, {1100, 15}, {2950, 135}};
    for (const Case& c : cases) {
        NavalMine naval(engine.get(), 400, 200);
        RisingMine rising(engine.get(), 400, 200);
        naval.update(c.time);
        rising.update(c.time);
        EXPECT_EQ(c.offset, naval.lightsFrameX) << c.time;
        EXPECT_EQ(c.offset, rising.lightsFrameX) << c.time;
    }
    // Accumulated over steps the same way.
    NavalMine mine(engine.get(), 400, 200);
    // Eleven steps of 10 make 110 ms, which is frame 1. Steps shorter than a frame must add up
    // rather than be lost.
    for (int i = 0; i < 11; ++i)
        mine.update(10);
    EXPECT_EQ(110, mine.lightsTime);
    EXPECT_EQ(15, mine.lightsFrameX);
}

// Each frame lasts 25 ms and is 128 pixels wide, so 500 ms gives frame 20. The end is exclusive at
// 950: one millisecond later the frame is still 38, but exploding and visible are both cleared.
TEST_F(MineTest, ExplosionFramesRunUntilPastNineHundredFiftyMilliseconds) {
    struct Case {
        int time;
        int offset;
        bool showing;
    } cases[] = {{20, 0, true},         {24, 0, true},         {25, 128, true},
                 {500, 20 * 128, true}, {950, 38 * 128, true}, {951, 38 * 128, false},
                 {999, 39 * 128, false}};
    for (const Case& c : cases) {
        NavalMine mine(engine.get(), 400, 200);
        mine.exploding = mine.detonated = true;
        mine.update(c.time);
        EXPECT_EQ(c.offset, mine.explosionFrameX) << c.time;
        EXPECT_EQ(c.showing, mine.exploding) << c.time;
        EXPECT_EQ(c.showing, mine.visible) << c.time;
    }
}

// The end is recognised only while the time within the second is past 950. A step from 940 to 1010
// skips that window, so the animation starts again at frame 0 and ends in the next second, at
// 1951.
TEST_F(MineTest, ExplosionThatJumpsOverItsEndWindowCarriesOn) {
    for (bool rising : {false, true}) {
        std::unique_ptr<NavalMine> mine(rising ? new RisingMine(engine.get(), 400, 200)
                                               : new NavalMine(engine.get(), 400, 200));
        mine->exploding = mine->detonated = true;
        mine->update(940);
        ASSERT_TRUE(mine->exploding);
        mine->update(70); // 1010: never seen between 951 and 999
        EXPECT_TRUE(mine->exploding);
        EXPECT_TRUE(mine->visible);
        EXPECT_EQ(1010, mine->explosionTime);
        EXPECT_EQ(0, mine->explosionFrameX);
        mine->update(941); // 1951
        EXPECT_FALSE(mine->exploding);
        EXPECT_FALSE(mine->visible);
    }
}

TEST_F(MineTest, IntactMineNeitherExplodesNorSinksItsChain) {
    NavalMine mine(engine.get(), 400, 200);
    mine.update(2000);
    EXPECT_EQ(0, mine.explosionTime);
    EXPECT_EQ(0, mine.explosionFrameX);
    EXPECT_DOUBLE_EQ(297.0, mine.chainTop);
    EXPECT_TRUE(mine.visible);
}

// Sinking depends on detonated, not on the explosion still running: 500 ms adds 60 pixels, 451 ms
// adds 54.12 and 1000 ms adds 120.
TEST_F(MineTest, DetonatedMineChainSinksAt120PixelsPerSecondUntilTheMineIsBelowTheWindow) {
    NavalMine mine(engine.get(), 400, 200);
    mine.exploding = mine.detonated = true;
    mine.update(500);
    EXPECT_DOUBLE_EQ(297.0 + 60.0, mine.chainTop);
    // The total is now 951 ms, the first one past the explosion's end.
    mine.update(451); // the explosion ends, the chain keeps sinking
    EXPECT_FALSE(mine.visible);
    mine.update(1000);
    EXPECT_NEAR(297.0 + 60.0 + 54.12 + 120.0, mine.chainTop, 1e-9);

    // With y equal to the window height the chain no longer sinks and stays at 750 + 97 = 847,
    // although detonated is set.
    NavalMine below(engine.get(), 400, 750);
    below.detonated = true;
    below.update(500);
    EXPECT_DOUBLE_EQ(847.0, below.chainTop);
}

TEST_F(MineTest, MooredMineDisappearsOnceItsPlaceBeforeTheStepIsPastTheLeftEdge) {
    NavalMine mine(engine.get(), 0, 200);
    const int edge = -mine.drawWidth;
    // The exact place and the whole-pixel screen column are set together, so the mine starts the
    // step with both in agreement.
    mine.x = edge;
    mine.currentScreenX = edge;
    mine.update(1000); // tested before the move: exactly at the edge is not past it
    EXPECT_TRUE(mine.visible);
    EXPECT_EQ(edge - 70, mine.currentScreenX);
    // A step of no time moves nothing, but it lets the edge check see the place reached by the
    // step before.
    mine.update(0);
    EXPECT_FALSE(mine.visible);

    // A rising mine never disappears that way.
    RisingMine rising(engine.get(), 0, 200);
    rising.x = edge - 70;
    rising.currentScreenX = edge - 70;
    rising.update(1000);
    rising.update(1000);
    EXPECT_TRUE(rising.visible);
}

// Rising needs a screen column of at most 1100 after the leftward move of 70 pixels per second,
// and a row above 130 in number before the step. While rising, the chain is set to the y before
// the step plus 98, not to the new y plus 97.
TEST_F(MineTest, RisingMineRisesOnlyInsideTheWindowAndBelowRow130) {
    // Still right of the window after the move: no rise.
    RisingMine outside(engine.get(), 1102, 300);
    outside.update(10); // x 1101.3
    EXPECT_EQ(1101, outside.currentScreenX);
    EXPECT_DOUBLE_EQ(300.0, outside.y);
    EXPECT_DOUBLE_EQ(397.0, outside.chainTop);
    // The column is judged in whole pixels: 1100.6 counts as 1100 and is inside.
    outside.update(10); // x 1100.6: in, rises; the chain follows with 98
    EXPECT_EQ(1100, outside.currentScreenX);
    EXPECT_DOUBLE_EQ(300.0 - 0.1, outside.y);
    EXPECT_EQ(299, outside.currentScreenY);
    EXPECT_DOUBLE_EQ(398.0, outside.chainTop);

    // Rises 10 pixels per second until its screen row is 130 or less.
    RisingMine mine(engine.get(), 500, 141);
    mine.update(1000);
    EXPECT_DOUBLE_EQ(131.0, mine.y);
    EXPECT_DOUBLE_EQ(141.0 + 98.0, mine.chainTop);
    // Row 131 is still over the limit, so the full 5 pixels are applied and the mine ends at 126.
    // The limit is a test before the step, not a clamp.
    mine.update(500);
    EXPECT_DOUBLE_EQ(126.0, mine.y);
    EXPECT_EQ(126, mine.currentScreenY);
    EXPECT_DOUBLE_EQ(131.0 + 98.0, mine.chainTop);
    mine.update(1000);
    EXPECT_DOUBLE_EQ(126.0, mine.y);
    EXPECT_DOUBLE_EQ(131.0 + 98.0, mine.chainTop);

    // Starting exactly on the limit, it never rises, so the chain keeps its constructor offset of
    // 97.
    RisingMine atLimit(engine.get(), 500, 130);
    atLimit.update(1000);
    EXPECT_DOUBLE_EQ(130.0, atLimit.y);
    EXPECT_DOUBLE_EQ(227.0, atLimit.chainTop);

    // A moored mine never rises.
    NavalMine moored(engine.get(), 500, 300);
    moored.update(1000);
    EXPECT_DOUBLE_EQ(300.0, moored.y);
}

// The first step puts the chain at 300 + 98 = 398. After detonation y is frozen, and the chain
// sinks from where it was instead of being tied to the mine again.
TEST_F(MineTest, DetonatedRisingMineStopsRisingAndItsChainSinks) {
    RisingMine mine(engine.get(), 500, 300);
    mine.update(1000);
    ASSERT_DOUBLE_EQ(290.0, mine.y);
    ASSERT_DOUBLE_EQ(398.0, mine.chainTop);
    mine.exploding = mine.detonated = true;
    mine.update(500);
    EXPECT_DOUBLE_EQ(290.0, mine.y);
    EXPECT_EQ(290, mine.currentScreenY);
    EXPECT_DOUBLE_EQ(398.0 + 60.0, mine.chainTop);
}

class MineDrawTest : public MineTest {
  protected:
    static constexpr Uint32 fill = 0x123456;
    SDL_Surface* screen() { return engine->getScreen(); }
    void clear() { SDL_FillRect(screen(), nullptr, fill); }
    // The top byte is masked off so that only the 24 colour bits count. A drawn pixel that happens
    // to equal the fill colour reads as unchanged.
    bool changed(int x, int y) { return (harness::pixel(screen(), x, y) & 0xFFFFFF) != fill; }
    // The rectangle is clipped to the screen, so callers may pass one that hangs over an edge.
    int changedIn(int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y0 + h, screen()->h); ++y)
            for (int x = std::max(x0, 0); x < std::min(x0 + w, screen()->w); ++x)
                n += changed(x, y);
        return n;
    }
    int changedTotal() { return changedIn(0, 0, screen()->w, screen()->h); }
    // The colour of a picture pixel and of a screen pixel, channel by channel;
    // an opaque picture pixel shows on the screen up to SDL's blending error.
    static SDL_Color colourAt(SDL_Surface* s, int x, int y) {
        SDL_Color c{};
        Uint8 a;
        SDL_GetRGBA(harness::pixel(s, x, y), s->format, &c.r, &c.g, &c.b, &a);
        return c;
    }
    static bool sameColour(SDL_Color a, SDL_Color b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
    }
    // Picture and screen may store pixels differently, so both are unpacked to channels before
    // comparing, rather than compared as raw values.
    bool shows(SDL_Surface* picture, int px, int py, int sx, int sy) {
        return sameColour(colourAt(picture, px, py), colourAt(screen(), sx, sy));
    }
    // A fully opaque pixel of a lights frame.
    bool opaqueLightPixel(int frameX, int& px, int& py) {
        SDL_Surface* s = NavalMine::lightsImage.surface;
        for (py = 0; py < 14; ++py)
            for (px = 0; px < 15; ++px)
                if ((harness::pixel(s, frameX + px, py) >> 24) == 0xFF)
                    return true;
        return false;
    }
};

TEST_F(MineDrawTest, ChainIsDrawnFromItsTopToTheBottomEvenWhenTheMineIsGone) {
    NavalMine mine(engine.get(), 300, 200);
    mine.chainTop = 600.7;
    mine.visible = false;
    const int chainW = NavalMine::chainImage.surface->w;
    clear();
    mine.draw();
    const int total = changedTotal();
    EXPECT_GT(total, 0);
    // Equal counts for the whole screen and for the chain's strip prove that nothing was drawn
    // elsewhere. The strip starts 59 pixels right of the mine's x, at 300 + 59 = 359.
    EXPECT_EQ(total, changedIn(359, 600, chainW, 150)); // only the chain, from trunc(chainTop)
    int lowest = 0;
    for (int y = 600; y < 750; ++y)
        for (int x = 359; x < 359 + chainW; ++x)
            if (changed(x, y))
                lowest = y;
    EXPECT_GT(lowest, 750 - NavalMine::chainImage.surface->h); // tiled down to the bottom

    // A chain whose top has reached the window's bottom row draws nothing.
    mine.chainTop = 750;
    clear();
    mine.draw();
    EXPECT_EQ(0, changedTotal());
}

// An opaque light pixel must show its own colour at all seven places, which holds only if the
// lights are drawn over the body.
TEST_F(MineDrawTest, IntactMineDrawsBodyThenSevenLightsOfTheSameFrame) {
    const int frameX = 5 * 15;
    int px, py;
    ASSERT_TRUE(opaqueLightPixel(frameX, px, py));
    NavalMine mine(engine.get(), 300, 200);
    mine.chainTop = 760; // keep the chain out of the picture
    mine.lightsFrameX = frameX;
    clear();
    mine.draw();
    const int offsets[7][2] = {{54, 12}, {24, 23}, {96, 52}, {85, 80},
                               {23, 80}, {12, 52}, {83, 23}};
    for (const auto& o : offsets)
        EXPECT_TRUE(shows(NavalMine::lightsImage.surface, frameX + px, py, 300 + o[0] + px,
                          200 + o[1] + py))
            << o[0] << "," << o[1];
    const int bodyW = NavalMine::mineImage.surface->w;
    const int bodyH = NavalMine::mineImage.surface->h;
    EXPECT_GT(changedIn(318, 218, bodyW, bodyH), 0);
    // Nothing outside the body and the lights.
    EXPECT_EQ(changedTotal(), changedIn(300, 200, 128, 128));
}

TEST_F(MineDrawTest, ExplodingMineDrawsOnlyItsExplosionFrame) {
    NavalMine mine(engine.get(), 300, 200);
    mine.chainTop = 760;
    mine.exploding = true;
    mine.explosionFrameX = 10 * 128;
    clear();
    mine.draw();
    // Compare with the frame itself: where it is opaque, the screen shows it.
    SDL_Surface* strip = NavalMine::explosionImage.surface;
    int checked = 0;
    // Every third pixel in each direction is sampled. Partly transparent ones are skipped, since
    // their result mixes picture and background.
    for (int y = 0; y < 128; y += 3)
        for (int x = 0; x < 128; x += 3) {
            Uint32 p = harness::pixel(strip, 10 * 128 + x, y);
            if ((p >> 24) == 0xFF) {
                EXPECT_TRUE(shows(strip, 10 * 128 + x, y, 300 + x, 200 + y));
                ++checked;
            } else if ((p >> 24) == 0) {
                EXPECT_FALSE(changed(300 + x, 200 + y));
            }
        }
    // Guards against passing without having compared a single opaque pixel.
    EXPECT_GT(checked, 0);
    EXPECT_EQ(changedTotal(), changedIn(300, 200, 128, 128));
}

} // namespace
