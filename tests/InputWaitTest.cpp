// The loop's rest on the window system: a wait on a descriptor (a pipe
// standing in for the X connection) ends when it is written to, lasts its
// timeout otherwise, goes on after a signal and refuses a broken
// descriptor; the pacer rests in one wait per pass where it can wait, and
// in short sleeps where it cannot.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "Harness.h"
#include "LoopPacer.h"
#include "WindowSystem.h"

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point from) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count());
}

struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }
    void closeWriter() {
        close(fds[1]);
        fds[1] = -1;
    }
};

// A generous bound: a wait that is woken ends long before it.
constexpr Uint32 kLongWait = 20000;

} // namespace

TEST(InputWait, AWriteEndsTheWaitEarly) {
    Pipe p;
    const Clock::time_point start = Clock::now();
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(write(p.fds[1], "x", 1), 1);
    });
    EXPECT_TRUE(WindowSystem::waitForDescriptor(p.fds[0], kLongWait));
    writer.join();
    EXPECT_LT(msSince(start), static_cast<long>(kLongWait));
}

TEST(InputWait, WithNothingWrittenItLastsTheTimeout) {
    Pipe p;
    const Clock::time_point start = Clock::now();
    EXPECT_TRUE(WindowSystem::waitForDescriptor(p.fds[0], 60));
    EXPECT_GE(msSince(start), 60);
}

namespace {
void onAlarm(int) {}
} // namespace

TEST(InputWait, ASignalDoesNotEndTheWait) {
    Pipe p;
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = onAlarm;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    itimerval once{};
    once.it_value.tv_usec = 10000;
    ASSERT_EQ(setitimer(ITIMER_REAL, &once, nullptr), 0);
    const Clock::time_point start = Clock::now();
    const bool waited = WindowSystem::waitForDescriptor(p.fds[0], 100);
    const long spent = msSince(start);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_TRUE(waited);
    EXPECT_GE(spent, 100);
}

TEST(InputWait, ABrokenDescriptorCannotBeWaitedOn) {
    Pipe p;
    p.closeWriter();
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(WindowSystem::waitForDescriptor(p.fds[0], kLongWait));
    EXPECT_FALSE(WindowSystem::waitForDescriptor(-1, kLongWait));
    EXPECT_LT(msSince(start), static_cast<long>(kLongWait));
}

TEST(InputWait, TheDummyDriverHasNothingToWaitOn) {
    harness::initVideo();
    const Clock::time_point start = Clock::now();
    EXPECT_FALSE(WindowSystem::waitForInput(kLongWait));
    EXPECT_LT(msSince(start), static_cast<long>(kLongWait));
}

namespace {

// A controlled clock and a window system whose events come at given ticks:
// the wait ends at the first one (or its timeout), as a readable socket
// would end it; a key among them is input the pass handles.
struct FakeWindowSystem {
    Uint32 now = 1000;
    std::vector<Uint32> waits;
    std::vector<Uint32> sleeps;
    // Ticks at which an event arrives, and whether it is a key (else
    // pointer motion).
    std::vector<std::pair<Uint32, bool>> events;
    bool canWait = true;
    size_t pumped = 0;

    bool arrived(size_t i) const { return static_cast<Sint32>(now - events[i].first) >= 0; }
    // Pumps what has arrived; true when a key waits.
    bool keyWaiting() {
        bool key = false;
        while (pumped < events.size() && arrived(pumped))
            key |= events[pumped++].second;
        return key;
    }
    LoopPacer pacer(int rate) {
        return LoopPacer(
            rate, [this] { return now; },
            [this](Uint32 ms) {
                sleeps.push_back(ms);
                now += ms;
            },
            [this] { return keyWaiting(); },
            [this](Uint32 ms) {
                if (!canWait)
                    return false;
                waits.push_back(ms);
                Uint32 until = now + ms;
                // An event not yet pumped ends the wait when it comes, at
                // once if it is already there.
                if (pumped < events.size()) {
                    const Uint32 next = events[pumped].first;
                    if (static_cast<Sint32>(next - now) <= 0)
                        until = now;
                    else if (static_cast<Sint32>(next - until) < 0)
                        until = next;
                }
                now = until;
                return true;
            });
    }
};

} // namespace

TEST(InputWait, ThePacerRestsInOneWaitPerPass) {
    FakeWindowSystem ws;
    LoopPacer pacer = ws.pacer(60);
    pacer.waitForPass();
    const Uint32 first = ws.now;
    for (int i = 0; i < 60; ++i)
        pacer.waitForPass();
    EXPECT_NEAR(static_cast<double>(ws.now - first), 1000.0, 17.0);
    EXPECT_EQ(ws.waits.size(), 60u);
    EXPECT_TRUE(ws.sleeps.empty());
    for (Uint32 ms : ws.waits)
        EXPECT_GE(ms, 16u);
}

TEST(InputWait, PointerMotionWakesTheWaitButAKeyEndsIt) {
    FakeWindowSystem ws;
    LoopPacer pacer = ws.pacer(60);
    pacer.waitForPass();
    const Uint32 start = ws.now;
    ws.events = {{start + 3, false}, {start + 6, false}, {start + 9, true}};
    pacer.waitForPass();
    // Two motions woke the wait and it went on; the key ended it at once.
    EXPECT_EQ(ws.now, start + 9);
    EXPECT_EQ(ws.waits.size(), 3u);
    // The due pass still comes on time, once.
    pacer.waitForPass();
    EXPECT_NEAR(static_cast<double>(ws.now - start), 16.0, 1.0);
}

TEST(InputWait, InputLeftUnreadAfterAnEarlyWakeCannotMakeTheLoopSpin) {
    FakeWindowSystem ws;
    LoopPacer pacer = ws.pacer(60);
    pacer.waitForPass();
    const Uint32 start = ws.now;
    ws.events = {{start + 2, true}, {start + 4, true}};
    pacer.waitForPass();
    ASSERT_EQ(ws.now, start + 2);
    // The second key stays unread until the due pass: short sleeps, no
    // wait that a readable socket would end at once.
    const size_t waitsBefore = ws.waits.size();
    pacer.waitForPass();
    EXPECT_EQ(ws.waits.size(), waitsBefore);
    EXPECT_LE(ws.sleeps.size(), 16u / LoopPacer::sleepSlice + 1);
}

TEST(InputWait, WhereNothingCanBeWaitedOnThePacerSleepsInSlices) {
    FakeWindowSystem ws;
    ws.canWait = false;
    LoopPacer pacer = ws.pacer(60);
    pacer.waitForPass();
    const Uint32 first = ws.now;
    for (int i = 0; i < 60; ++i)
        pacer.waitForPass();
    EXPECT_NEAR(static_cast<double>(ws.now - first), 1000.0, 17.0);
    ASSERT_FALSE(ws.sleeps.empty());
    for (Uint32 ms : ws.sleeps)
        EXPECT_LE(ms, LoopPacer::sleepSlice);
}
