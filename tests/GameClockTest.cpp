// The game's clock on its own: stopping and starting, the wrap of the tick
// count, and what a pass plays when the game saved or the process stalled.
#include <gtest/gtest.h>

#include "GameClock.h"

TEST(GameClockAlone, StoppedItReadsTheTimeItStoppedAtAndStartsAgainFromThere) {
    GameClock clock;
    EXPECT_EQ(clock.read(5000), 5000);
    clock.freeze(5000);
    clock.freeze(6000); // already stopped: the first stop wins
    EXPECT_TRUE(clock.isFrozen());
    EXPECT_EQ(clock.read(9000), 5000);
    clock.resume(9000);
    clock.resume(9500); // running: nothing happens
    EXPECT_FALSE(clock.isFrozen());
    EXPECT_EQ(clock.read(9000), 5000);
    EXPECT_EQ(clock.read(9100), 5100);
    EXPECT_EQ(clock.offset(), 4000);
    EXPECT_EQ(clock.frozenAt(), 0);
}

TEST(GameClockAlone, ReadsAcrossTheWrapOfTheTickCount) {
    GameClock clock;
    const int nearWrap = static_cast<int>(0xFFFFFF00u);
    clock.freeze(nearWrap);
    clock.resume(nearWrap + 0x80); // 128 ms stopped
    const int afterWrap = 0x40;    // 0x140 ms after the stop, past the wrap
    EXPECT_EQ(static_cast<Uint32>(clock.read(afterWrap)), 0xFFFFFF00u + 0xC0u);
}

TEST(GameClockAlone, PassesPlayTheGapLessTheGamesOwnTimeAndNoStall) {
    struct Case {
        const char* what;
        int gap;
        Uint32 own;
        Uint32 bound;
        int elapsed;
        bool stalled;
    };
    const Case cases[] = {
        {"a plain pass", 16, 0, 250, 16, false},
        {"saving took part of it", 40, 30, 250, 10, false},
        {"saving took more than the gap", 40, 90, 250, 0, false},
        {"a stall", 251, 0, 250, 0, true},
        {"a stall of which the game saved some", 400, 100, 250, 0, true},
        {"saving makes it no stall", 300, 100, 250, 200, false},
        {"no bound", 100000, 0, 0, 100000, false},
    };
    for (const Case& c : cases) {
        GameClock clock;
        EXPECT_EQ(clock.pass(1000, 0, c.bound).elapsed, 0) << c.what; // the first pass
        const GameClock::Pass pass = clock.pass(1000 + c.gap, c.own, c.bound);
        EXPECT_EQ(pass.elapsed, c.elapsed) << c.what;
        EXPECT_EQ(pass.stalled, c.stalled) << c.what;
        // What was not played is skipped: the clock reads on from the last pass.
        EXPECT_EQ(clock.read(1000 + c.gap), 1000 + c.elapsed) << c.what;
        EXPECT_EQ(clock.lastPass(), 1000 + c.elapsed) << c.what;
    }
}

TEST(GameClockAlone, AStoppedClockPlaysNothing) {
    GameClock clock;
    clock.pass(1000, 0, 250);
    clock.freeze(1000);
    EXPECT_EQ(clock.pass(1500, 0, 250).elapsed, 0);
    EXPECT_FALSE(clock.pass(2000, 0, 250).stalled);
    clock.resume(2000);
    EXPECT_EQ(clock.pass(2016, 0, 250).elapsed, 16);
}
