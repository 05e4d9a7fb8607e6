// Gaps between passes that are not play (a stopped process, a machine
// asleep) and a tick count that passes the int sign and wraps: the game
// clock skips the gap as it skips a pause and a run pauses; differences are
// taken modulo 2^32 so play goes on through the wrap. Under the sanitizer
// build an overflow in the clock arithmetic is a failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "GameHarness.h"
#include "StatusBar.h"
#include "Terrain.h"
#include "WorldProbe.h"

namespace {

constexpr int kP = config::keys::play;

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(Stall, AMinuteBetweenTwoPassesPausesTheRunWithoutPlayingIt) {
    const std::string log = harness::tempPath("highscore.log");
    GameSession s(3, log);
    MyProjectMain& g = s.game;
    s.tap(kP);
    s.passes(30);
    ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
    // A record on screen that the pause writes, as P does.
    inside(g).rules.run().points = 4;
    s.pass(16);
    ASSERT_EQ(inside(g).rules.run().highscore, 4);
    const int clock = g.gameTime();
    const double distance = inside(g).rules.run().distance;
    const double playTime = inside(g).rules.run().playTime;
    const double near = inside(*inside(g).scene.nearTerrain()).offset;

    s.pass(60000);
    EXPECT_EQ(inside(g).flow.state(), GameState::Paused);
    EXPECT_TRUE(inside(g).clock.isFrozen());
    EXPECT_EQ(g.gameTime(), clock);
    EXPECT_EQ(inside(g).rules.run().distance, distance);
    EXPECT_EQ(inside(g).rules.run().points, 4);
    EXPECT_EQ(inside(g).rules.run().playTime, playTime);
    EXPECT_EQ(inside(*inside(g).scene.nearTerrain()).offset, near);
    EXPECT_NE(readAll(log).find("points=4\n"), std::string::npos);

    // P goes on from where the run stopped, without a jump.
    s.tap(kP);
    ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
    EXPECT_EQ(g.gameTime(), clock + 16);
    EXPECT_NEAR(inside(g).rules.run().playTime, playTime + 0.016, 1e-9);
}

TEST(Stall, LongPassesUpToTheBoundAreStillPlayed) {
    struct Row {
        int gap;
        bool played;
    };
    for (Row row : {Row{500, true}, Row{1000, true}, Row{1001, false}, Row{3600000, false}}) {
        SCOPED_TRACE(row.gap);
        GameSession s(3);
        MyProjectMain& g = s.game;
        s.tap(kP);
        s.passes(10);
        const int clock = g.gameTime();
        const double playTime = inside(g).rules.run().playTime;
        s.pass(row.gap);
        EXPECT_EQ(inside(g).flow.state(), row.played ? GameState::Playing : GameState::Paused);
        EXPECT_EQ(g.gameTime(), row.played ? clock + row.gap : clock);
        EXPECT_NEAR(inside(g).rules.run().playTime,
                    playTime + (row.played ? row.gap / 1000.0 : 0.0), 1e-9);
    }
}

TEST(Stall, OutsideARunTheGapIsSkippedAndTheStateKept) {
    for (int state : {0, 4, 2}) {
        GameSession s(3);
        MyProjectMain& g = s.game;
        s.pass(16);
        if (state == 4)
            s.tap(104);
        if (state == 2) {
            s.tap(kP);
            inside(g).rules.endRun(RunEnding::Crashed);
            s.pass(0);
        }
        const GameState before = inside(g).flow.state();
        const int clock = g.gameTime();
        const double near = inside(*inside(g).scene.nearTerrain()).offset;
        s.pass(60000);
        EXPECT_EQ(inside(g).flow.state(), before);
        EXPECT_EQ(g.gameTime(), clock);
        EXPECT_EQ(inside(*inside(g).scene.nearTerrain()).offset, near);
        s.pass(16);
        EXPECT_EQ(g.gameTime(), before == GameState::GameOver ? clock : clock + 16);
    }
}

// Started a few seconds before the sign change and before the wrap, a run
// plays through it with every pass 16 ms of game clock, and a pause held
// across it resumes without a jump.
TEST(TickWrap, ARunPlaysThroughTheSignChangeAndTheWrap) {
    for (Uint32 start : {0x80000000u - 3000u, 0u - 3000u}) {
        SCOPED_TRACE(start);
        GameSession s(7);
        MyProjectMain& g = s.game;
        harness::setTicks(start);
        s.tap(kP);
        ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
        s.hold(SDLK_UP); // keeps clear of the sea floor
        const double playTime = inside(g).rules.run().playTime;
        const int clock = g.gameTime();
        for (int i = 1; i <= 150; ++i) { // 2.4 s, up to 0.6 s before the change
            ASSERT_TRUE(s.pass(16));
            ASSERT_EQ(g.gameTime(), static_cast<int>(static_cast<Uint32>(clock) + 16u * i));
        }
        s.release(SDLK_UP);
        ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
        EXPECT_NEAR(inside(g).rules.run().playTime, playTime + 2.4, 1e-9);
        s.tap(kP); // paused before the change, resumed after it
        ASSERT_EQ(inside(g).flow.state(), GameState::Paused);
        const int paused = g.gameTime();
        s.passes(100, 16);
        EXPECT_EQ(g.gameTime(), paused);
        s.tap(kP);
        ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
        EXPECT_EQ(g.gameTime(), static_cast<int>(static_cast<Uint32>(paused) + 16u));
        const double distance = inside(g).rules.run().distance;
        s.passes(200, 16);
        EXPECT_GT(inside(g).rules.run().distance, distance);
        // The sign change or the wrap lies behind: modulo 2^32 it is a few seconds back.
        EXPECT_LT(harness::ticks() - (start + 3000u), 10000u);
    }
}

namespace {

// A clock on which each of the game's saves takes 1.5 s: from arming, the
// pass reads the time, then every save reads it as it starts and as it
// ends, and the end finds it 1.5 s later.
Uint32 slowTicks = 0;
int slowCalls = -1; // -1: not armed
Uint32 readSlowTicks() {
    if (slowCalls >= 0 && ++slowCalls >= 3 && slowCalls % 2 == 1)
        slowTicks += 1500;
    return slowTicks;
}

} // namespace

// A save that takes the game 1.5 s (a slow disk) is its own work, not a
// stall: the run goes on without pausing and the clock skips that time.
TEST(Stall, TheGamesOwnSlowSaveIsNoStall) {
    const std::string folder = harness::tempPath("slow");
    std::filesystem::create_directories(folder);
    GameSession s(3, folder + "/highscore.log");
    MyProjectMain& g = s.game;
    s.tap(kP);
    s.passes(10);
    ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
    const int clock = g.gameTime();
    const double playTime = inside(g).rules.run().playTime;

    slowTicks = harness::ticks() + 16;
    slowCalls = 0;
    BaseEngine::setTickSource(readSlowTicks);
    harness::pushKeyDown(config::keys::sound);
    g.runPass();
    slowCalls = -1;
    EXPECT_EQ(readAll(folder + "/settings.ini"), "sound=off\n");
    harness::setTicks(slowTicks);
    harness::useControlledClock();
    s.pass(16);
    EXPECT_EQ(inside(g).flow.state(), GameState::Playing);
    EXPECT_EQ(g.gameTime(), clock + 32);
    EXPECT_NEAR(inside(g).rules.run().playTime, playTime + 0.032, 1e-9);
    harness::pushKeyUp(config::keys::sound);
    std::filesystem::remove_all(folder);
}
