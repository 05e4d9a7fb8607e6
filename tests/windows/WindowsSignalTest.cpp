// The console's control events end the game in order, as signals do
// elsewhere (SignalWatchWindows.cpp): Ctrl+C as SIGINT, Ctrl+Break as
// SIGBREAK, each with 128 plus its number as the exit code.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "SignalWatch.h"

namespace {

// The handler runs on a thread of its own: waits for it with a deadline.
bool caughtWithin(int signal, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (SignalWatch::caught() == signal)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return SignalWatch::caught() == signal;
}

} // namespace

TEST(WindowsSignalWatch, ConsoleControlEventsBecomeTheFlagTheLoopReads) {
    struct Case {
        DWORD event;
        int signal;
    } cases[] = {{CTRL_C_EVENT, SIGINT}, {CTRL_BREAK_EVENT, SIGBREAK}};
    // A console of the test's own where it has none (under ctest).
    AllocConsole();
    SignalWatch::install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        SignalWatch::reset();
        // Every process on this console gets it.
        if (!GenerateConsoleCtrlEvent(c.event, 0))
            GTEST_SKIP() << "no console to send control events on (error " << GetLastError() << ")";
        ASSERT_TRUE(caughtWithin(c.signal, 10000));
        EXPECT_EQ(SignalWatch::exitCode(), 128 + c.signal);
    }
    SignalWatch::reset();
    EXPECT_EQ(SignalWatch::caught(), 0);
    EXPECT_EQ(SignalWatch::exitCode(), 0);
}
