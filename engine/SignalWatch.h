#pragma once

// Turns the signals that ask a program to end (SIGHUP, SIGINT, SIGTERM,
// SIGQUIT, and SIGUSR1 and SIGUSR2 while they are at their default) into a
// flag the main loop reads, so the game ends in order and keeps its record
// as quitting does. The handler only sets the flag; a second such signal
// while the game is still ending ends it at once, the signal's own way.
// SIGPIPE is ignored: a closed standard error costs a line, not the game.
class SignalWatch {
  public:
    // Installs the handlers. A signal ignored when the program started
    // (nohup, a background job) stays ignored.
    static void install();
    // The signal that asked the program to end, or 0.
    static int caught();
    // The exit code after such a signal: 128 plus its number, as a shell
    // reports a program the signal ended.
    static int exitCode();
    // Forgets a caught signal (tests).
    static void reset();
};
