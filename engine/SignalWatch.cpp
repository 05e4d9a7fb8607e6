#include "SignalWatch.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace {

std::atomic<int> caughtSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

void onSignal(int number) {
    int expected = 0;
    if (caughtSignal.compare_exchange_strong(expected, number))
        return;
    // Asked again while still ending (a save waiting for a lock, say):
    // the signal's own action, now.
    signal(number, SIG_DFL);
    raise(number);
}

void handle(int number, bool onlyAtDefault) {
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) != 0)
        return;
    const bool plain = !(current.sa_flags & SA_SIGINFO);
    if (plain && current.sa_handler == SIG_IGN)
        return;
    if (onlyAtDefault && !(plain && current.sa_handler == SIG_DFL))
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on; the loop sees the flag at its next pass.
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
}

} // namespace

void SignalWatch::install() {
    for (int number : {SIGHUP, SIGINT, SIGTERM, SIGQUIT})
        handle(number, false);
    for (int number : {SIGUSR1, SIGUSR2})
        handle(number, true);
    signal(SIGPIPE, SIG_IGN);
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
