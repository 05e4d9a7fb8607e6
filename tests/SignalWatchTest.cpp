// Signals that ask the program to end: the loop ends in order as closing
// the window does, a record the run has beaten is kept, and the exit code
// tells the signal. SIGPIPE costs nothing; signals ignored at start stay
// ignored; a second signal while ending ends the process at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Files.h"
#include "GameHarness.h"
#include "SignalWatch.h"
#include "StatusBar.h"

namespace {

constexpr int kP = config::keys::play;

using files::log;
using files::readFile;
using files::writeFile;

// Runs body in a forked child and returns its wait status; the children
// here only set dispositions and raise signals.
int inChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

} // namespace

TEST(Signals, EachEndsTheLoopInOrderAndKeepsTheRecord) {
    SignalWatch::install();
    const struct {
        const char* name;
        int number;
        GameState state;
    } rows[] = {
        {"SIGHUP mid-run", SIGHUP, GameState::Playing},
        {"SIGINT mid-run", SIGINT, GameState::Playing},
        {"SIGTERM mid-run", SIGTERM, GameState::Playing},
        {"SIGQUIT mid-run", SIGQUIT, GameState::Playing},
        {"SIGUSR1 mid-run", SIGUSR1, GameState::Playing},
        {"SIGUSR2 mid-run", SIGUSR2, GameState::Playing},
        {"SIGHUP in the menu", SIGHUP, GameState::Menu},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        SignalWatch::reset();
        const std::string path = harness::tempPath("signal.log");
        const std::string before = log(40, 2, "00:20");
        writeFile(path, before);
        auto s = std::make_unique<GameSession>(31, path);
        MyProjectMain& g = s->game;
        s->pass(0);
        if (row.state == GameState::Playing) {
            s->tap(kP, 0);
            inside(g).rules.run().points = 3;
            inside(g).rules.run().distance = 815.9;
            inside(g).rules.run().playTime = 65.7;
            inside(g).rules.setNextMilestone(100000);
            ASSERT_TRUE(s->pass(0));
        }
        ASSERT_EQ(inside(g).flow.state(), row.state);
        ASSERT_EQ(raise(row.number), 0);
        EXPECT_EQ(SignalWatch::caught(), row.number);
        EXPECT_EQ(SignalWatch::exitCode(), 128 + row.number);
        // The loop ends at the next pass, nothing written yet; the shutdown keeps the record.
        EXPECT_FALSE(s->pass(16));
        EXPECT_EQ(inside(g).flow.state(), row.state);
        EXPECT_EQ(readFile(path), before);
        s.reset();
        EXPECT_EQ(readFile(path), row.state == GameState::Playing ? log(815, 3, "01:05") : before);
    }
    SignalWatch::reset();
}

TEST(Signals, APipeWithoutReaderCostsOnlyTheLine) {
    int status = inChild([] {
        SignalWatch::install();
        int ends[2];
        if (pipe(ends) != 0)
            return 2;
        close(ends[0]);
        // Without the watch this write ends the process with SIGPIPE.
        return write(ends[1], "x", 1) < 0 && errno == EPIPE ? 0 : 3;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Signals, WhatWasSetBeforeIsRespected) {
    // Ignored at start (nohup, a background job): stays ignored. SIGUSR1
    // with a handler of its own is left alone; SIGUSR2 at default is taken.
    int status = inChild([] {
        signal(SIGHUP, SIG_IGN);
        signal(SIGQUIT, SIG_IGN);
        signal(SIGUSR1, [](int) {});
        void (*own)(int) = signal(SIGUSR1, SIG_DFL);
        signal(SIGUSR1, own);
        SignalWatch::install();
        struct sigaction now {};
        sigaction(SIGHUP, nullptr, &now);
        if (now.sa_handler != SIG_IGN)
            return 2;
        sigaction(SIGQUIT, nullptr, &now);
        if (now.sa_handler != SIG_IGN)
            return 3;
        sigaction(SIGUSR1, nullptr, &now);
        if (now.sa_handler != own)
            return 4;
        raise(SIGHUP);
        raise(SIGUSR2);
        return SignalWatch::caught() == SIGUSR2 ? 0 : 5;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Signals, ASecondSignalWhileEndingEndsAtOnce) {
    int status = inChild([] {
        SignalWatch::install();
        raise(SIGTERM);
        if (SignalWatch::caught() != SIGTERM)
            return 2;
        // The game is still ending (a save waiting for a lock): asked again.
        raise(SIGINT);
        return 3;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
}
