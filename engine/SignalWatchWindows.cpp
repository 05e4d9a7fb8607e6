// Ending requests on Windows: the console's control events (Ctrl+C,
// Ctrl+Break, its window closed, logging off, shutting down) in place of
// POSIX signals. Takes SignalWatch.cpp's place there (CMakeLists.txt). A
// program without a console gets none of them: its window's close button
// and Windows' end of session reach it through SDL and WindowLossWatch.
#ifdef _WIN32
#include "SignalWatch.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> caughtSignal{0};

BOOL WINAPI onControl(DWORD event) {
    int number = 0;
    switch (event) {
    case CTRL_C_EVENT:
        number = SIGINT;
        break;
    case CTRL_BREAK_EVENT:
        number = SIGBREAK;
        break;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        number = SIGTERM;
        break;
    default:
        return FALSE;
    }
    int expected = 0;
    // Asked again while still ending: Windows' own handling, which ends it.
    if (!caughtSignal.compare_exchange_strong(expected, number))
        return FALSE;
    if (number == SIGTERM) {
        // Windows ends the process as soon as this returns (and at the
        // latest after about 5 s): the loop, on its own thread, keeps the
        // record meanwhile, and its exit ends this thread too.
        for (int waited = 0; waited < 4500; waited += 10)
            Sleep(10);
    }
    return TRUE;
}

} // namespace

void SignalWatch::install() {
    SetConsoleCtrlHandler(onControl, TRUE);
}

int SignalWatch::caught() {
    return caughtSignal.load();
}

int SignalWatch::exitCode() {
    const int number = caught();
    return number ? 128 + number : 0;
}

void SignalWatch::reset() {
    caughtSignal.store(0);
}
#endif
