/*
 * Checks the band at the top of the screen pixel by pixel: the fixed parts painted once on the
 * background, and the texts and fuel gauge drawn on the screen over restored pieces of it. Most
 * tests run the bar on a plain engine with a run model whose values they set themselves. They fill
 * background and screen with different colours, so a pixel tells whether it was restored, drawn on
 * or left alone. The last test uses a whole game to follow the fuel from the submarine to the bar
 * through its notifications.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "BaseEngine.h"
#include "Colours.h"
#include "EngineProbe.h"
#include "GameHarness.h"
#include "Harness.h"
#include "IGameContext.h"
#include "IObservable.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "WorldProbe.h"

namespace {

// The gauge is placed from the right edge, so its columns are written as W minus something
// throughout.
const int W = 1100;
const Uint32 sky = 0x3990C6;
const Uint32 line = 0x292929;

using harness::blend;
using harness::bright;
using harness::channel;
using harness::closeTo;

// A started plain engine: the bar draws on it without a game around it.
class StatusBarOnEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        harness::initVideo();
        harness::useControlledClock();
        ASSERT_EQ(engine.start("bar", W, 750, "../resources/NotoSans-Regular.ttf", 20), 0);
        bar = new StatusBar(&engine, &run);
    }
    // The bar goes first, since it was given pointers to the engine and the run. If SetUp failed
    // before making it, the pointer is still null and the delete does nothing.
    void TearDown() override {
        delete bar;
        engine.shutDown();
    }
    void fill(SDL_Surface* s, Uint32 colour) { SDL_FillRect(s, nullptr, colour); }
    Uint32 screenAt(int x, int y) { return harness::pixel(engine.getScreen(), x, y); }

    BaseEngine engine{50};
    RunModel run;
    StatusBar* bar = nullptr;
};

TEST_F(StatusBarOnEngine, PaintBackgroundBlendsTheBandAndDrawsEdgeAndGaugeFrame) {
    fill(engine.getBackground(), sky);
    bar->paintBackground();
    SDL_Surface* bg = engine.getBackground();
    // The band's colour laid over the sky with opacity 189 of 255. For red that is 45 * 189/255 +
    // 57 * 66/255, about 48; closeTo leaves room for rounding.
    const Uint32 band = blend(0x2D4452, sky, 189);

    // The first, a middle and the last row of the band; row 40 is the edge line and row 41 is sky
    // again.
    for (int y : {0, 20, 39})
        EXPECT_TRUE(closeTo(harness::pixel(bg, 700, y), band)) << "row " << y;
    EXPECT_TRUE(closeTo(harness::pixel(bg, W - 78, 20), band)) << "inside the gauge frame";
    for (int x : {0, 700, W - 1})
        EXPECT_EQ(harness::pixel(bg, x, 40) & 0xFFFFFF, line) << "edge at x " << x;
    EXPECT_EQ(harness::pixel(bg, 700, 41) & 0xFFFFFF, sky);

    // The gauge frame: corners and the middle of each side.
    const int frame[][2] = {{W - 147, 9},  {W - 9, 9},  {W - 147, 30}, {W - 9, 30},
                            {W - 147, 20}, {W - 9, 20}, {W - 78, 9},   {W - 78, 30}};
    for (auto& p : frame)
        EXPECT_EQ(harness::pixel(bg, p[0], p[1]) & 0xFFFFFF, line) << p[0] << "," << p[1];
    // One column outside the frame on either side, so the frame is neither wider nor shifted.
    EXPECT_NE(harness::pixel(bg, W - 148, 20) & 0xFFFFFF, line);
    EXPECT_NE(harness::pixel(bg, W - 8, 20) & 0xFFFFFF, line);

    // "Fuel: " sits at (900, 5) on the background, and nothing else is written there.
    int fuelLabel = 0, elsewhere = 0;
    // Counts bright pixels in the label's place and in everything left of column 890. The texts
    // that change belong on the screen; on the background they would show through each time their
    // rectangle is restored.
    for (int y = 0; y < 40; ++y) {
        for (int x = 900; x < 960; ++x)
            fuelLabel += bright(harness::pixel(bg, x, y));
        for (int x = 0; x < 890; ++x)
            elsewhere += bright(harness::pixel(bg, x, y));
    }
    EXPECT_GT(fuelLabel, 20);
    EXPECT_EQ(elsewhere, 0);
}

TEST_F(StatusBarOnEngine, UpdateRectIsTheWholeBand) {
    SDL_Rect r;
    bar->getUpdateRect(&r);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.w, W);
    EXPECT_EQ(r.h, 40);
}

TEST_F(StatusBarOnEngine, DrawHandsOutOneRectanglePerTextAndOneForTheGauge) {
    // Drops the entries from start-up, so that only the bar's own are counted.
    inside(engine).updateRectCount = 0;
    bar->draw();
    ASSERT_EQ(inside(engine).updateRectCount, 5);
    // Each row is x, y, width, height. The points rectangle reaches column 399 and the highscore
    // begins at 350, and the highscore reaches 549 while the time begins at 526, so the order of
    // drawing matters.
    const int expected[5][4] = {{10, 5, 170, 35},
                                {200, 5, 200, 35},
                                {350, 5, 200, 35},
                                {526, 5, 150, 35},
                                {W - 147, 10, 138, 20}};
    for (int i = 0; i < 5; ++i) {
        const SDL_Rect& r = inside(engine).updateRects[i];
        EXPECT_EQ(r.x, expected[i][0]) << "entry " << i;
        EXPECT_EQ(r.y, expected[i][1]) << "entry " << i;
        EXPECT_EQ(r.w, expected[i][2]) << "entry " << i;
        EXPECT_EQ(r.h, expected[i][3]) << "entry " << i;
    }
}

TEST_F(StatusBarOnEngine, TextsAreDrawnOverRestoredBackgroundWithTheirFormats) {
    const Uint32 bg = 0x102030, stale = 0x00FF00;
    fill(engine.getBackground(), bg);

    // The reference: each expected text drawn over its restored rectangle.
    fill(engine.getScreen(), stale);
    const struct {
        int x, w;
        const char* text;
    } texts[] = {{10, 170, "Distance: 0m"},
                 {200, 200, "Points: 7"},
                 {350, 200, "Highscore: 12"},
                 {526, 150, "00:59"}};
    // Each piece is restored and written before the next, in the bar's own order. Where rectangles
    // overlap, a later one wipes the end of an earlier text, and the reference has to show the
    // same.
    for (auto& t : texts) {
        engine.copyBackgroundRect(t.x, 5, t.w, 35);
        engine.drawText(t.x, 5, t.text, 0xEEEEEE);
    }
    // The screen is needed again for the bar itself, so the reference is copied to a surface of
    // its own, which the test frees.
    SDL_Surface* reference = harness::makeSurface(W, 40);
    SDL_Rect top{0, 0, W, 40};
    SDL_BlitSurface(engine.getScreen(), &top, reference, nullptr);

    fill(engine.getScreen(), stale);
    // The fractions are there for the formats: 0.4 has to read 0m, and 59.9 seconds 00:59, not
    // 01:00.
    run.distance = 0.4;
    run.points = 7;
    run.highscore = 12;
    run.playTime = 59.9;
    bar->draw();

    int differing = 0, texty = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < W - 148; ++x) {
            Uint32 got = harness::pixel(engine.getScreen(), x, y) & 0xFFFFFF;
            differing += got != (harness::pixel(reference, x, y) & 0xFFFFFF);
            texty += bright(got);
        }
    SDL_FreeSurface(reference);
    EXPECT_EQ(differing, 0);
    // Two blank bands would match as well, so some text must really be there.
    EXPECT_GT(texty, 100);
    // Between the distance and points rectangles nothing is restored.
    EXPECT_EQ(screenAt(190, 20) & 0xFFFFFF, stale);
    // The last pixel of the distance rectangle: 10 + 170 - 1 = 179 and 5 + 35 - 1 = 39.
    EXPECT_EQ(screenAt(179, 39) & 0xFFFFFF, bg);
}

TEST_F(StatusBarOnEngine, FuelGaugeLengthAndColourFollowTheFuel) {
    const Uint32 bg = 0x102030, stale = 0x00FF00;
    fill(engine.getBackground(), bg);
    // The bar starts at column W - 146, so a full tank fills 137 columns, half a tank 68, and just
    // over 2 a single one; at 2 and below nothing is drawn. Red rises from 0 through 125 to 242 as
    // the fuel falls, while green and blue stay the same.
    const struct {
        double fuel;
        int lastColumn; // -1: no bar at all
        Uint32 colour;
    } cases[] = {
        {100.0, W - 10, 0x00C846},
        {50.0, W - 79, (125u << 16) | 0xC846},
        {2.0001, W - 146, (242u << 16) | 0xC846},
        {2.0, -1, 0},
        {0.5, -1, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.fuel);
        // Painted afresh for each case, so the longer bar of the case before cannot be taken for
        // this one's.
        fill(engine.getScreen(), stale);
        bar->showFuel(c.fuel);
        bar->draw();
        for (int x = W - 147; x <= W - 10; ++x) {
            bool inBar = c.lastColumn >= 0 && x >= W - 146 && x <= c.lastColumn;
            Uint32 want = inBar ? c.colour : bg;
            // The first, a middle and the last row of the gauge.
            for (int y : {10, 20, 29})
                ASSERT_EQ(screenAt(x, y) & 0xFFFFFF, want) << "at " << x << "," << y;
        }
        // Outside the gauge's rectangle nothing is touched.
        EXPECT_EQ(screenAt(W - 9, 20) & 0xFFFFFF, stale);
        EXPECT_EQ(screenAt(W - 100, 9) & 0xFFFFFF, stale);
        EXPECT_EQ(screenAt(W - 100, 30) & 0xFFFFFF, stale);
    }
}

// Neither a null submarine nor a notification may change the shown fuel when the engine has no
// submarine to ask.
TEST_F(StatusBarOnEngine, APlainEngineIsNoGameSoTheBarKeepsItsFuel) {
    bar->showFuel(55.0);
    bar->observeSubmarine(nullptr);
    bar->onNotify(nullptr);
    EXPECT_DOUBLE_EQ(55.0, bar->shownFuel());
}

TEST(StatusBarTime, FormatsMinutesAndSeconds) {
    // Fractions of a second are cut off, so 125.7 gives 2 minutes and 5 seconds. Minutes do not
    // turn into hours: 6000 seconds are 100:00.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0.0, "00:00"},   {59.9, "00:59"},    {60.0, "01:00"},
                 {125.7, "02:05"}, {3599.99, "59:59"}, {6000.0, "100:00"}};
    for (auto& c : cases)
        EXPECT_EQ(StatusBar::formatTime(c.seconds), c.text) << c.seconds;
}

// Fuel comes from the game's submarine, whoever notifies.
TEST(StatusBarInGame, TakesFuelFromTheSubmarineWhateverTheSubject) {
    GameSession session;
    ASSERT_EQ(session.startResult, 0);
    MyProjectMain& game = session.game;
    ASSERT_NE(inside(game).scene.statusBar(), nullptr);
    ASSERT_NE(inside(game).scene.submarine(), nullptr);
    // Compared as the gauge the bar sees, since that part of the submarine may have another
    // address than the whole.
    EXPECT_EQ(static_cast<IFuelGauge*>(inside(game).scene.submarine()),
              inside(game).scene.statusBar()->watchedGauge());

    // A subject with no fuel of its own: the right value can only have come from the submarine.
    struct OtherSubject : IObservable {};
    OtherSubject other;
    inside(*inside(game).scene.submarine()).fuel = 37.5;
    inside(game).scene.statusBar()->onNotify(&other);
    EXPECT_DOUBLE_EQ(inside(game).scene.statusBar()->shownFuel(), 37.5);
    // A new value, so the check after the null notification cannot pass on what the first one
    // left.
    inside(*inside(game).scene.submarine()).fuel = 12.25;
    inside(game).scene.statusBar()->onNotify(nullptr);
    EXPECT_DOUBLE_EQ(inside(game).scene.statusBar()->shownFuel(), 12.25);

    // The game's bar is attached to the submarine already.
    inside(*inside(game).scene.submarine()).fuel = 64.0;
    inside(game).scene.submarine()->notifyObservers();
    EXPECT_DOUBLE_EQ(inside(game).scene.statusBar()->shownFuel(), 64.0);

    // A new bar attaches itself on request.
    StatusBar second(&game);
    second.observeSubmarine(inside(game).scene.submarine());
    inside(*inside(game).scene.submarine()).fuel = 81.0;
    inside(game).scene.submarine()->notifyObservers();
    EXPECT_DOUBLE_EQ(second.shownFuel(), 81.0);
    // The second bar is destroyed before the session, so it has to be taken off the submarine's
    // list first, or the submarine would keep a pointer to a bar that is gone.
    inside(game).scene.submarine()->detach(&second);
}

} // namespace
