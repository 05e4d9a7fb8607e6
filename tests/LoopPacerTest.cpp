// The paced main loop on a controlled clock: passes come at the rate, the
// loop sleeps between them in short slices instead of spinning, input wakes
// it, and a late loop starts afresh instead of racing to catch up.
#include <gtest/gtest.h>

#include <vector>

#include "BaseEngine.h"
#include "Harness.h"
#include "LoopPacer.h"

namespace {

// A clock that only moves when the pacer sleeps (or the test moves it).
struct FakeTime {
    Uint32 now = 1000;
    int reads = 0;
    std::vector<Uint32> sleeps;
    // When set, input is waiting from this tick on.
    Uint32 inputFrom = 0;
    bool inputSet = false;

    LoopPacer pacer(int rate) {
        return LoopPacer(
            rate,
            [this] {
                ++reads;
                return now;
            },
            [this](Uint32 ms) {
                sleeps.push_back(ms);
                now += ms;
            },
            [this] { return inputSet && static_cast<Sint32>(now - inputFrom) >= 0; });
    }
};

// The ticks at which passes start over the given span.
std::vector<Uint32> passTimes(FakeTime& time, LoopPacer& pacer, Uint32 span) {
    std::vector<Uint32> starts;
    const Uint32 end = time.now + span;
    while (static_cast<Sint32>(end - time.now) > 0) {
        pacer.waitForPass();
        starts.push_back(time.now);
        // The pass itself takes a little time.
        time.now += 1;
    }
    return starts;
}

} // namespace

TEST(LoopPacer, PassesComeAtTheRate) {
    for (int rate : {30, 60, 75, 144}) {
        SCOPED_TRACE(rate);
        FakeTime time;
        LoopPacer pacer = time.pacer(rate);
        std::vector<Uint32> starts = passTimes(time, pacer, 10000);
        EXPECT_NEAR(static_cast<double>(starts.size()), rate * 10.0, 1.0);
        // Evenly: no gap more than a ms off the period.
        for (size_t i = 1; i < starts.size(); ++i)
            EXPECT_NEAR(static_cast<double>(starts[i] - starts[i - 1]), 1000.0 / rate, 1.0);
    }
}

TEST(LoopPacer, SleepsInShortSlicesAndNeverSpins) {
    FakeTime time;
    LoopPacer pacer = time.pacer(60);
    std::vector<Uint32> starts = passTimes(time, pacer, 1000);
    ASSERT_GT(starts.size(), 2u);
    Uint32 slept = 0;
    for (Uint32 ms : time.sleeps) {
        EXPECT_GE(ms, 1u);
        EXPECT_LE(ms, LoopPacer::sleepSlice);
        slept += ms;
    }
    // All the time between passes is spent asleep (a pass takes 1 ms here),
    // and the clock is read once per sleep and once per pass, no more.
    EXPECT_NEAR(static_cast<double>(slept), 1000.0 - starts.size(), 17.0);
    EXPECT_LE(time.reads, static_cast<int>(time.sleeps.size() + starts.size()));
}

TEST(LoopPacer, InputWakesTheLoopOnceBeforeThePassIsDue) {
    FakeTime time;
    LoopPacer pacer = time.pacer(60);
    pacer.waitForPass();
    const Uint32 first = time.now;
    time.inputSet = true;
    time.inputFrom = first + 5;
    pacer.waitForPass();
    // Seen at the first look after it arrived, not at the due pass.
    EXPECT_GE(time.now, first + 5);
    EXPECT_LE(time.now, first + 5 + LoopPacer::sleepSlice);
    // Input that stays queued does not make the loop spin: the next pass
    // waits for its time, and the one after may be woken again.
    pacer.waitForPass();
    EXPECT_EQ(time.now, first + 16);
    time.now += 1;
    const Uint32 third = time.now;
    pacer.waitForPass();
    EXPECT_EQ(time.now, third);
}

TEST(LoopPacer, ALateLoopStartsAfreshWithoutABurstOfPasses) {
    FakeTime time;
    LoopPacer pacer = time.pacer(60);
    passTimes(time, pacer, 100);
    // The process was stopped for a second and a half.
    time.now += 1500;
    std::vector<Uint32> starts = passTimes(time, pacer, 200);
    ASSERT_GT(starts.size(), 2u);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE(starts[i] - starts[i - 1], 16u);
}

TEST(LoopPacer, UncappedNeverSleepsAndRatesAreBounded) {
    FakeTime time;
    LoopPacer pacer = time.pacer(LoopPacer::uncapped);
    for (int i = 0; i < 100; ++i)
        pacer.waitForPass();
    EXPECT_TRUE(time.sleeps.empty());
    pacer.setRate(10);
    EXPECT_EQ(pacer.rate(), LoopPacer::slowestRate);
    pacer.setRate(-5);
    EXPECT_EQ(pacer.rate(), LoopPacer::uncapped);
    pacer.setRate(240);
    EXPECT_EQ(pacer.rate(), 240);
}

TEST(LoopPacer, TheWrappingTickCountKeepsThePace) {
    FakeTime time;
    time.now = 0xFFFFFF00u;
    LoopPacer pacer = time.pacer(60);
    std::vector<Uint32> starts = passTimes(time, pacer, 1000);
    EXPECT_NEAR(static_cast<double>(starts.size()), 60.0, 1.0);
}

TEST(LoopPacer, SdlInputWaitingSeesKeysButNotMouseMotion) {
    harness::initVideo();
    harness::drainEvents();
    EXPECT_FALSE(LoopPacer::sdlInputWaiting());
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    SDL_PushEvent(&motion);
    EXPECT_FALSE(LoopPacer::sdlInputWaiting());
    harness::pushKeyDown(SDLK_a);
    EXPECT_TRUE(LoopPacer::sdlInputWaiting());
    // Only looked at: the events stay queued for the pass.
    harness::drainEvents();
}
