// The real game's paced loop, run through BaseEngine::run on the controlled
// clock: a sleep moves the clock, and what a player does arrives during the
// sleeps. The window is updated at the rate; a key or a lost focus is
// handled at once; a stall and a lost focus pause a run as before.
#include <gtest/gtest.h>

#include <functional>

#include "GameHarness.h"
#include "LoopPacer.h"

namespace {

constexpr int kP = config::keys::play;

struct PacedGame {
    GameSession session{7};
    MyProjectMain& game = session.game;
    int updates = 0;
    // Called at each sleep with the tick it started at; pushes events or
    // moves the clock as a test needs.
    std::function<void(Uint32 now)> during;

    explicit PacedGame(int rate = 60) {
        game.setWindowUpdateObserver([this](int, const SDL_Rect*) { ++updates; });
        game.getPacer() = LoopPacer(rate, harness::ticks, [this](Uint32 ms) {
            if (during)
                during(harness::ticks());
            harness::advance(static_cast<int>(ms));
        });
    }
    // Runs the loop until the clock has moved by span, then closes the window.
    void runFor(Uint32 span) {
        const Uint32 end = harness::ticks() + span;
        std::function<void(Uint32)> script = during;
        bool closed = false;
        during = [&, script](Uint32 now) {
            if (script)
                script(now);
            if (!closed && static_cast<Sint32>(now - end) >= 0) {
                harness::pushQuit();
                closed = true;
            }
        };
        EXPECT_EQ(game.run(), 0);
        during = script;
    }
};

} // namespace

TEST(PacedLoop, TheWindowIsUpdatedAtTheRate) {
    for (int rate : {30, 60, 120}) {
        SCOPED_TRACE(rate);
        PacedGame paced(rate);
        paced.runFor(2000);
        EXPECT_NEAR(paced.updates, rate * 2, 2);
    }
}

TEST(PacedLoop, AKeyPressedDuringASleepIsHandledAtOnce) {
    PacedGame paced;
    MyProjectMain& g = paced.game;
    Uint32 pressedAt = 0;
    Uint32 playingAt = 0;
    paced.during = [&](Uint32 now) {
        if (!pressedAt && now >= 1205) {
            harness::pushKeyDown(kP);
            pressedAt = now;
        }
        if (pressedAt && !playingAt && inside(g).flow.state() == GameState::Playing)
            playingAt = now;
    };
    paced.runFor(400);
    ASSERT_NE(pressedAt, 0u);
    ASSERT_NE(playingAt, 0u);
    // Seen at the next look into the queue, long before the next due pass.
    EXPECT_LE(playingAt - pressedAt, LoopPacer::sleepSlice);
}

TEST(PacedLoop, AStallBetweenPassesStillPausesTheRun) {
    PacedGame paced;
    MyProjectMain& g = paced.game;
    paced.session.tap(kP);
    ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
    double playTimeBefore = -1;
    bool stalled = false;
    paced.during = [&](Uint32 now) {
        if (!stalled && now >= 1400) {
            playTimeBefore = inside(g).rules.run().playTime;
            harness::advance(1500);
            stalled = true;
        }
    };
    paced.runFor(2500);
    ASSERT_TRUE(stalled);
    EXPECT_EQ(inside(g).flow.state(), GameState::Paused);
    // The stalled second and a half was not played.
    EXPECT_LT(inside(g).rules.run().playTime, playTimeBefore + 0.05);
}

TEST(PacedLoop, LosingTheFocusDuringASleepPausesTheRunAtOnce) {
    PacedGame paced;
    MyProjectMain& g = paced.game;
    paced.session.tap(kP);
    Uint32 lostAt = 0;
    Uint32 pausedAt = 0;
    paced.during = [&](Uint32 now) {
        if (!lostAt && now >= 1300) {
            harness::pushFocus(false, SDL_APPINPUTFOCUS);
            lostAt = now;
        }
        if (lostAt && !pausedAt && inside(g).flow.state() == GameState::Paused)
            pausedAt = now;
    };
    paced.runFor(500);
    ASSERT_NE(pausedAt, 0u);
    EXPECT_LE(pausedAt - lostAt, LoopPacer::sleepSlice);
}

TEST(PacedLoop, AStoppedClockDrawsNothingUntilAKeyComes) {
    GameSession s(7);
    MyProjectMain& g = s.game;
    int updates = 0;
    g.setWindowUpdateObserver([&](int count, const SDL_Rect*) { updates += count > 0; });
    s.tap(kP);
    s.passes(20);
    s.tap(kP);
    ASSERT_EQ(inside(g).flow.state(), GameState::Paused);
    s.pass();
    updates = 0;
    s.passes(60);
    EXPECT_EQ(updates, 0);
    // Any key is drawn, in its own pass (here the sound key, which changes
    // no state).
    s.tap(config::keys::sound);
    EXPECT_EQ(updates, 1);
    s.tap(config::keys::sound);
    updates = 0;
    s.tap(kP);
    ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
    s.passes(10);
    EXPECT_EQ(updates, 12);
}
