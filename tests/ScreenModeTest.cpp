// The engine's window at other sizes and fullscreen, headless: a resized
// window shows the playfield scaled and maps the pointer back, going back to
// the playfield's size keeps its pixels, and F11 and Alt+Enter toggle
// fullscreen, kept in the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "BaseEngine.h"
#include "EngineProbe.h"
#include "Files.h"
#include "GameConfig.h"
#include "GameHarness.h"
#include "Harness.h"
#include "Presenter.h"
#include "RecordKeeper.h"
#include "Settings.h"

namespace {

// Feeds made-up resize and pointer events to SDL's queue, lets the engine handle them in a pass,
// and compares the playfield's checksum and single window pixels before and after. The tests on
// the bare engine follow one path: paint a pattern, take its checksum, push an event, run a pass,
// look again. The later tests press keys in a whole game and read the settings file, or write that
// file themselves and load it. SDL's window and event queue are shared by the whole process, so
// the fixture empties the queue around each test and fetches the window surface afresh after a
// resize.
void pushResize(int w, int h) {
    SDL_Event e{};
    e.type = SDL_VIDEORESIZE;
    e.resize.w = w;
    e.resize.h = h;
    SDL_PushEvent(&e);
}

// The position is in window pixels, not playfield ones. SDL keeps it in 16 unsigned bits, so a
// negative value would wrap to a large one.
void pushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    SDL_PushEvent(&e);
}

class ScreenMode : public ::testing::Test {
  protected:
    static constexpr int W = 1100;
    static constexpr int H = 750;
    // The clock is set and old events are drained before the engine starts, so neither real time
    // nor an earlier test's input reaches it. If the start fails, the fatal assertion keeps the
    // test's body from running, but TearDown still runs.
    void SetUp() override {
        harness::initVideo();
        harness::useControlledClock();
        harness::setTicks(1000);
        harness::drainEvents();
        ASSERT_EQ(engine.start("Screen test", W, H, "", 20), 0);
    }
    void TearDown() override {
        engine.shutDown();
        harness::drainEvents();
    }
    // Time moves only here, by 16 ms a pass; events pushed beforehand are handled in this pass.
    void pass() {
        harness::advance(16);
        engine.runPass();
    }
    // Paints a pattern into the playfield, after the first pass's redraw.
    void paintPlayfield() {
        pass();
        SDL_Surface* s = engine.getScreen();
        // The colour depends on both coordinates, so a shifted or mirrored picture changes the
        // checksum. Pixel (2, 1) gets 14 ^ 131 = 141.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                harness::setPixel(s, x, y, static_cast<Uint32>((x * 7) ^ (y * 131)) & 0xFFFFFF);
    }
    BaseEngine engine{5};
};

TEST_F(ScreenMode, AtThePlayfieldsSizeTheGameDrawsIntoTheWindow) {
    EXPECT_EQ(engine.getScreen(), SDL_GetVideoSurface());
    ASSERT_NE(engine.getPresenter(), nullptr);
    EXPECT_TRUE(engine.getPresenter()->isDirect());
}

TEST_F(ScreenMode, AResizedWindowShowsThePlayfieldScaledAndMapsThePointerBack) {
    paintPlayfield();
    const unsigned long long before = harness::checksum(engine.getScreen());
    pushResize(2 * W, 2 * H);
    pass();
    SDL_Surface* window = SDL_GetVideoSurface();
    ASSERT_EQ(window->w, 2 * W);
    ASSERT_EQ(window->h, 2 * H);
    SDL_Surface* field = engine.getScreen();
    // Once the window is scaled, the playfield must be a surface of its own; otherwise the
    // comparisons below would read one surface twice.
    ASSERT_NE(field, window);
    ASSERT_EQ(field->w, W);
    EXPECT_EQ(harness::checksum(field), before);
    // At twice the size each playfield pixel covers a 2 by 2 block, checked at two opposite
    // corners: (517, 333) must show at (1034, 666) and (1035, 667).
    for (auto [x, y] : {std::pair{0, 0}, {W - 1, H - 1}, {517, 333}})
        for (auto [dx, dy] : {std::pair{0, 0}, {1, 1}})
            EXPECT_EQ(harness::pixel(window, 2 * x + dx, 2 * y + dy) & 0xFFFFFF,
                      harness::pixel(field, x, y) & 0xFFFFFF)
                << x << "," << y;

    // Window position (1001, 601) is the second pixel of its block both ways, so halving must
    // round down to (500, 300).
    pushMotion(2 * 500 + 1, 2 * 300 + 1);
    pass();
    EngineProbe probe(engine);
    EXPECT_EQ(probe.mouseX, 500);
    EXPECT_EQ(probe.mouseY, 300);

    // A wide window: bars at the sides, the pointer on a bar at the edge.
    pushResize(3 * W, 2 * H);
    pass();
    // The window is now 3300 by 1500. Height limits the scale to 2, so the picture is 2200 wide
    // and the 1100 left over is split into bars of 550.
    const SDL_Rect area = engine.getPresenter()->area();
    EXPECT_EQ(area.x, W / 2);
    EXPECT_EQ(area.w, 2 * W);
    EXPECT_EQ(harness::pixel(SDL_GetVideoSurface(), 3, 3) & 0xFFFFFF, Presenter::barColour);
    pushMotion(5, 40);
    pass();
    // x = 5 lies on the left bar and is held at the playfield's edge, 0, while y = 40 is still
    // halved to 20.
    EXPECT_EQ(probe.mouseX, 0);
    EXPECT_EQ(probe.mouseY, 20);

    // Back at the playfield's size: drawn into the window again, unchanged.
    pushResize(W, H);
    pass();
    EXPECT_EQ(engine.getScreen(), SDL_GetVideoSurface());
    // The pixels have to be carried from the separate surface back into the window for this
    // checksum to match.
    EXPECT_EQ(harness::checksum(engine.getScreen()), before);
}

TEST_F(ScreenMode, AWindowResizedPastWhatSdlCanMakeIsHeldWithinIt) {
    paintPlayfield();
    const unsigned long long before = harness::checksum(engine.getScreen());
    struct Case {
        int w, h;
    } cases[] = {{16384, 750}, {40000, 600}, {1200, 16400}};
    // No return to the normal size comes between the cases, so each resize starts from the window
    // the last one left.
    for (const Case& c : cases) {
        pushResize(c.w, c.h);
        pass();
        SDL_Surface* window = SDL_GetVideoSurface();
        ASSERT_NE(window, nullptr) << c.w << "x" << c.h;
        // Each side is limited separately: one within the limit keeps the size asked for, even
        // when the other is cut.
        EXPECT_EQ(window->w, std::min(c.w, Presenter::maxSide)) << c.w << "x" << c.h;
        EXPECT_EQ(window->h, std::min(c.h, Presenter::maxSide)) << c.w << "x" << c.h;
        ASSERT_EQ(engine.getScreen()->w, W);
        EXPECT_EQ(harness::checksum(engine.getScreen()), before) << c.w << "x" << c.h;
    }
    pushResize(W, H);
    pass();
    EXPECT_EQ(engine.getScreen(), SDL_GetVideoSurface());
    EXPECT_EQ(harness::checksum(engine.getScreen()), before);
}

// No pass runs between the switches and the checks, so the switch itself must keep the pixels; a
// later redraw cannot make up for lost ones.
TEST_F(ScreenMode, FullscreenAndBackKeepsThePlayfield) {
    paintPlayfield();
    const unsigned long long before = harness::checksum(engine.getScreen());
    engine.setFullscreen(true);
    EXPECT_TRUE(engine.isFullscreen());
    EXPECT_EQ(harness::checksum(engine.getScreen()), before);
    engine.setFullscreen(false);
    EXPECT_FALSE(engine.isFullscreen());
    EXPECT_EQ(SDL_GetVideoSurface()->w, W);
    EXPECT_EQ(SDL_GetVideoSurface()->h, H);
    EXPECT_EQ(harness::checksum(engine.getScreen()), before);
}

// Loads the file into fresh settings, so the answer comes from what is on disk and not from the
// running game's memory.
bool fullscreenIn(const std::string& path) {
    Settings settings;
    settings.load(path);
    return settings.isOn(Setting::Fullscreen);
}

TEST(ScreenKeys, F11AndAltEnterToggleFullscreenKeptInTheSettingsFile) {
    GameSession s;
    ASSERT_EQ(s.startResult, 0);
    const std::string settings = RecordKeeper::settingsBeside(s.game.getHighscorePath());
    s.passes(3);
    s.tap(SDLK_p);
    ASSERT_EQ(s.game.getState(), GameState::Playing);

    s.tap(config::keys::fullscreen);
    EXPECT_TRUE(s.game.isFullscreen());
    // The file is read while the game still runs: the change must be written by the time the tap
    // is over, not when the game ends.
    EXPECT_NE(files::readFile(settings).find("fullscreen=on"), std::string::npos);
    // The run goes on.
    EXPECT_EQ(s.game.getState(), GameState::Playing);

    s.hold(SDLK_LALT);
    s.tap(SDLK_RETURN);
    s.release(SDLK_LALT);
    s.pass();
    EXPECT_FALSE(s.game.isFullscreen());
    EXPECT_NE(files::readFile(settings).find("fullscreen=off"), std::string::npos);
    EXPECT_EQ(fullscreenIn(settings), false);

    // Return alone is no toggle.
    s.tap(SDLK_RETURN);
    // This also shows that Alt's release was noticed, as an Alt still taken for held would turn
    // fullscreen on again.
    EXPECT_FALSE(s.game.isFullscreen());
}

TEST(ScreenKeys, TheSettingReadsOnOnlyFromOn) {
    const std::string path = harness::tempPath("settings.ini");
    // Any value other than "on" reads as off, a repeated key takes its last value, and an empty
    // file leaves fullscreen off.
    const struct {
        const char* text;
        bool on;
    } cases[] = {{"fullscreen=on\n", true},
                 {"fullscreen=off\n", false},
                 {"sound=off\nfullscreen=yes\n", false},
                 {"fullscreen=off\nfullscreen=on\n", true},
                 {"", false}};
    for (const auto& c : cases) {
        // The temporary stream empties the old file and is closed at the end of this statement, so
        // the text is on disk before it is loaded.
        std::ofstream(path) << c.text;
        EXPECT_EQ(fullscreenIn(path), c.on) << c.text;
    }
    EXPECT_FALSE(fullscreenIn(path + ".missing"));
}

} // namespace
