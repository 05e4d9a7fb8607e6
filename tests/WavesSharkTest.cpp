/*
 * Exercises the scrolling wave band and the shark against a real engine started with a 1100 x 750
 * window. Each test builds its object on a fresh fixture engine, sets public fields directly where
 * it needs an exact state, calls update with a step in milliseconds, then checks positions or
 * reads pixels back from the screen surface. The pictures are static per class and so outlive a
 * single test, which is why tests that replace them do so through a guard that restores them.
 * Expected random values come from seeding the generator, drawing, and seeding it again before the
 * code under test draws.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "BaseEngine.h"
#include "EngineProbe.h"
#include "Harness.h"
#include "Random.h"
#include "Shark.h"
#include "Waves.h"

namespace {

const int windowWidth = 1100;
const int windowHeight = 750;

// Both suites below are aliases of this fixture, so wave and shark tests get the same setup. A
// failed ASSERT in SetUp skips the test body, but TearDown still runs.
class OnEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        harness::initVideo();
        harness::useControlledClock();
        ASSERT_EQ(engine.start("world", windowWidth, windowHeight, "", 20), 0);
    }
    void TearDown() override { engine.shutDown(); }
    BaseEngine engine{50};
};

// Swaps a class picture for a test picture while alive.
struct PictureSwap {
    // Takes no ownership of the replacement: the caller frees it, and only after this object is
    // gone, or the class would be left pointing at a freed surface. A null replacement also clears
    // the loaded flag, so the class looks as if it had never loaded its picture.
    PictureSwap(Image& image, SDL_Surface* replacement)
        : image(image), saved(image.surface), savedLoaded(image.loaded) {
        image.surface = replacement;
        image.loaded = replacement != nullptr;
    }
    ~PictureSwap() {
        image.surface = saved;
        image.loaded = savedLoaded;
    }
    Image& image;
    SDL_Surface* saved;
    bool savedLoaded;
};

// Runs with a working directory where ../resources/ holds nothing.
struct NoResources {
    // From "/" the parent directory is "/" again, so a path of ../resources/ resolves to
    // /resources/. The saved name is allocated by the C library, hence the free in the destructor.
    NoResources() : saved(get_current_dir_name()) { EXPECT_EQ(chdir("/"), 0); }
    ~NoResources() {
        EXPECT_EQ(chdir(saved), 0);
        free(saved);
    }
    char* saved;
};

using WavesTest = OnEngine;

TEST_F(WavesTest, StartsAtZeroWithTheClassPicture) {
    Waves waves(&engine, 80.0);
    EXPECT_EQ(waves.offset, 0.0);
    EXPECT_EQ(waves.speed, 80.0);
    ASSERT_TRUE(Waves::image.loaded);
    SDL_Surface* picture = Waves::image.surface;
    Waves second(&engine, 80.0);
    EXPECT_EQ(Waves::image.surface, picture) << "loaded once per class";
    EXPECT_TRUE(Waves::loadImages());
}

// Stopping and restarting returns each layer to its own speed.
TEST_F(WavesTest, ScrollStopsAndRestartsAtTheSpeedItWasMadeWith) {
    Waves waves(&engine, 33.0);
    waves.scroll(false);
    EXPECT_EQ(waves.speed, 0.0);
    // At speed 33 a full second would have moved the layer 33 pixels, so an unchanged offset shows
    // that the stop took effect.
    waves.update(1000);
    EXPECT_EQ(waves.offset, 0.0);
    waves.scroll(true);
    EXPECT_EQ(waves.speed, 33.0);
    waves.scroll(true);
    EXPECT_EQ(waves.speed, 33.0);
}

// The wrap test is strictly below -202 and runs ahead of the move. At 80 pixels per second, 100 ms
// is 8 pixels: -202 goes to -210, and the next step resets to 0 and moves to -8. The excess is
// dropped; carrying it over would give -16 instead.
TEST_F(WavesTest, WrapsBeforeMovingSoMinus202StaysForOneStep) {
    Waves waves(&engine, 80.0);
    waves.offset = -202.0;
    waves.update(100);
    EXPECT_DOUBLE_EQ(waves.offset, -210.0) << "-202 itself is not wrapped";
    waves.update(100);
    EXPECT_DOUBLE_EQ(waves.offset, -8.0) << "wrapped to 0, then moved";

    waves.offset = -202.5;
    waves.update(0);
    EXPECT_EQ(waves.offset, 0.0) << "a pending wrap happens even without time";
    waves.offset = -100.25;
    waves.update(0);
    EXPECT_EQ(waves.offset, -100.25);
    waves.update(16);
    EXPECT_DOUBLE_EQ(waves.offset, -100.25 - 16 / 1000.0 * 80.0);
}

TEST_F(WavesTest, SpeedZeroDrawsButDoesNotMove) {
    Waves waves(&engine, 0.0);
    for (int i = 0; i < 100; ++i)
        waves.update(16);
    EXPECT_EQ(waves.offset, 0.0);
    // A fill colour that serves as the "untouched" marker; the mask below drops the top byte,
    // which holds no colour.
    SDL_FillRect(engine.getScreen(), nullptr, 0x010203);
    waves.draw();
    int changed = 0;
    for (int x = 0; x < windowWidth; ++x)
        for (int y = 100; y < 120; ++y)
            changed += (harness::pixel(engine.getScreen(), x, y) & 0xFFFFFF) != 0x010203;
    // At least a quarter of the band's 22000 pixels must differ, which leaves room for transparent
    // parts of the picture.
    EXPECT_GT(changed, windowWidth * 20 / 4);
}

// A wider target shows every tile: a 300-pixel picture whose first 202 x 20
// pixels are the tile, with a marker column at its left edge.
TEST_F(WavesTest, DrawsSevenTilesOfTheTopLeftCornerOfThePicture) {
    const Uint32 tile = 0xFF0000AA;
    const Uint32 marker = 0xFF00AA00;
    const Uint32 beyond = 0xFFAA0000;
    SDL_Surface* picture = harness::makeSurface(300, 40, true);
    // Turns alpha blending off, so the blit copies the colours as they are and the comparisons can
    // be exact.
    SDL_SetAlpha(picture, 0, 255);
    SDL_FillRect(picture, nullptr, beyond);
    SDL_Rect r{0, 0, 202, 20};
    SDL_FillRect(picture, &r, tile);
    r = SDL_Rect{0, 0, 1, 20};
    SDL_FillRect(picture, &r, marker);
    // Seven tiles of 202 end at 1414 at most, so at 1800 wide an eighth tile would show up as an
    // extra marker.
    SDL_Surface* wide = harness::makeSurface(1800, windowHeight);

    {
        PictureSwap swap(Waves::image, picture);
        Waves waves(&engine, 80.0);
        SDL_Surface* screen = engine.getScreen();
        // The engine's own screen must be put back before the wide surface is freed, since the
        // engine is still shut down afterwards.
        inside(engine).screen = wide;
        struct Case {
            double offset;
            int firstMarker;
        } cases[] = {{0.0, 0}, {-10.7, -10}, {-201.9, -201}};
        for (const Case& c : cases) {
            SDL_FillRect(wide, nullptr, 0);
            waves.offset = c.offset;
            waves.draw();
            std::vector<int> markers;
            for (int x = 0; x < wide->w; ++x)
                if (harness::pixel(wide, x, 110) == (marker & 0xFFFFFF))
                    markers.push_back(x);
            std::vector<int> expected;
            for (int k = 0; k < 7; ++k)
                if (c.firstMarker + 202 * k >= 0)
                    expected.push_back(c.firstMarker + 202 * k);
            EXPECT_EQ(markers, expected) << c.offset;
            // Any pixel of this colour would mean the source rectangle reached past the 202 x 20
            // corner.
            EXPECT_EQ(harness::countPixels(wide, beyond & 0xFFFFFF), 0);
            EXPECT_EQ(harness::pixel(wide, 150, 99), 0u);
            EXPECT_EQ(harness::pixel(wide, 150, 120), 0u);
            EXPECT_EQ(harness::pixel(wide, 150, 119), tile & 0xFFFFFF);
        }
        inside(engine).screen = screen;
    }
    SDL_FreeSurface(wide);
    SDL_FreeSurface(picture);
}

TEST_F(WavesTest, UpdateRectAndEraseCoverTheBand) {
    Waves waves(&engine, 80.0);
    SDL_Rect r;
    waves.getUpdateRect(&r);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 100);
    EXPECT_EQ(r.w, windowWidth);
    EXPECT_EQ(r.h, 20);

    SDL_FillRect(engine.getBackground(), nullptr, 0x00AA00);
    SDL_FillRect(engine.getScreen(), nullptr, 0x0000BB);
    waves.erase();
    // Counted over the whole screen, so an erase that spilled outside rows 100 to 119 would fail
    // as well.
    EXPECT_EQ(harness::countPixels(engine.getScreen(), 0x00AA00), windowWidth * 20);
    EXPECT_EQ(harness::pixel(engine.getScreen(), 0, 100), 0x00AA00u);
    EXPECT_EQ(harness::pixel(engine.getScreen(), windowWidth - 1, 119), 0x00AA00u);
}

using SharkTest = OnEngine;

// The order of the two draws matters: swapping them in the constructor would swap which value sets
// the depth and which the respawn point.
TEST_F(SharkTest, DrawsDepthBeforeRespawnPoint) {
    for (unsigned seed : {1u, 77u, 31337u}) {
        Random::seed(seed);
        const int first = Random::next();
        const int second = Random::next();
        Random::seed(seed);
        Shark shark(&engine, 400);
        EXPECT_EQ(shark.y, 120 + first % 200) << seed;
        EXPECT_EQ(shark.respawnX, -400 - second % 200) << seed;
        EXPECT_EQ(shark.x, 400.0);
        EXPECT_EQ(shark.currentScreenX, 400);
        EXPECT_EQ(shark.previousScreenX, 400);
        EXPECT_EQ(shark.currentScreenY, 120 + first % 200);
        EXPECT_EQ(shark.previousScreenY, 120 + first % 200);
        EXPECT_TRUE(shark.visible);
        EXPECT_EQ(shark.drawWidth, Shark::image.width() + 1);
        EXPECT_EQ(shark.drawHeight, Shark::image.height() + 1);
    }
    EXPECT_GT(Shark::image.width(), 0);
}

TEST_F(SharkTest, SwimsLeftAtThirtyPixelsPerSecondAndMarksItsArea) {
    Shark shark(&engine, 400);
    const int depth = shark.currentScreenY;
    for (int i = 0; i < 10; ++i)
        shark.update(16);
    // 16 ms at 30 pixels per second is 0.48, so ten steps reach 395.2, shown at column 395.
    EXPECT_DOUBLE_EQ(shark.x, 400 - 10 * 0.48);
    EXPECT_EQ(shark.currentScreenX, 395);
    EXPECT_EQ(shark.currentScreenY, depth);

    // Both fields are set because the next update takes the previous screen position from
    // currentScreenX, not from x.
    shark.x = 300.0;
    shark.currentScreenX = 300;
    shark.update(100);
    SDL_Rect r;
    shark.getUpdateRect(&r);
    EXPECT_EQ(r.x, 297);
    EXPECT_EQ(r.y, depth);
    // Spans the old and new positions together: 3 pixels moved plus the draw width, so the
    // picture's old place is covered too.
    EXPECT_EQ(r.w, 300 - 297 + shark.drawWidth);
    EXPECT_EQ(r.h, shark.drawHeight);
}

TEST_F(SharkTest, ReentersOnlyOnceBelowTheRespawnPoint) {
    Shark shark(&engine, 400);
    const int respawn = shark.respawnX;
    const double depth = shark.y;
    shark.x = respawn;
    shark.update(16);
    EXPECT_DOUBLE_EQ(shark.x, respawn - 0.48) << "equal is not below";
    EXPECT_EQ(shark.respawnX, respawn);
    EXPECT_EQ(shark.y, depth);

    // The previous step left the shark below its respawn point, so this one re-enters. Here the
    // draws run in the opposite order to the constructor: respawn point, then depth.
    Random::seed(2024);
    const int first = Random::next();
    const int second = Random::next();
    Random::seed(2024);
    shark.update(40);
    EXPECT_EQ(shark.respawnX, -400 - first % 200) << "respawn point drawn first";
    EXPECT_EQ(shark.y, 120 + second % 200);
    EXPECT_EQ(shark.currentScreenY, 120 + second % 200);
    EXPECT_DOUBLE_EQ(shark.x, 1150 - 40 * 30 / 1000.0) << "moves in the step of re-entry";
    // 40 ms is 1.2 pixels, so 1150 becomes 1148.8 and is cut to 1148.
    EXPECT_EQ(shark.currentScreenX, 1148);
}

TEST_F(SharkTest, DrawsItsPictureAtItsTruncatedPosition) {
    Shark shark(&engine, 400);
    SDL_FillRect(engine.getScreen(), nullptr, 0x010203);
    // Only x and y change, with no update, so the drawing has to follow them and not the screen
    // position still at 400.
    shark.x = 500.9;
    shark.y = 200.9;
    shark.draw();
    // Every changed pixel lies inside the picture placed at (500, 200).
    int changed = 0;
    for (int y = 0; y < windowHeight; ++y)
        for (int x = 0; x < windowWidth; ++x)
            if ((harness::pixel(engine.getScreen(), x, y) & 0xFFFFFF) != 0x010203) {
                ++changed;
                ASSERT_GE(x, 500);
                ASSERT_GE(y, 200);
                ASSERT_LT(x, 500 + Shark::image.width());
                ASSERT_LT(y, 200 + Shark::image.height());
            }
    EXPECT_GT(changed, 0);
}

TEST_F(SharkTest, MissingPicturesNeverCrash) {
    // With the pictures gone and the folder empty, loading again cannot succeed. Destruction runs
    // in reverse, so the working directory returns before the pictures do.
    PictureSwap sharkPicture(Shark::image, nullptr);
    PictureSwap wavesPicture(Waves::image, nullptr);
    NoResources elsewhere;
    EXPECT_FALSE(Shark::loadImages());
    Shark shark(&engine, 1150);
    // A missing picture counts as 0 wide and high, and the usual extra pixel makes 1.
    EXPECT_EQ(shark.drawWidth, 1);
    EXPECT_EQ(shark.drawHeight, 1);
    Waves waves(&engine, 80.0);
    SDL_FillRect(engine.getScreen(), nullptr, 0x010203);
    for (int i = 0; i < 3; ++i) {
        shark.update(16);
        waves.update(16);
        shark.draw();
        waves.draw();
    }
    EXPECT_EQ(harness::countPixels(engine.getScreen(), 0x010203), windowWidth * windowHeight);
}

} // namespace
