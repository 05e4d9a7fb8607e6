#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "Action.h"
#include "GameState.h"
#include "RunFile.h"
#include "Steering.h"

// The session's tape: every pass since the scene was last set up afresh
// (the game's start, or a daily dive's), with the actions that change what
// happens and the steering; a run's file is the tape up to its end. A
// tape longer than an hour (or a million passes) stops, and says so once.
class RunRecorder {
  public:
    // The scene set up afresh, the generator seeded with seed; daily: for
    // that day's dive, which begins at this first pass.
    void origin(std::uint32_t seed, const std::string& dailyDate = "");
    // An action reaching the game in state, pauseExits: the pause panel's
    // restart and menu on; only those that change what a replay does are
    // kept (R and M in a pause only when they leave it). True when it begins
    // a run.
    bool action(Action action, GameState state, bool pauseExits = false);
    // A run begins at the pass under way (a restart from the pause, once
    // the run it leaves is taken).
    void beginRun();
    // A run under way paused by the game itself (a stall, lost focus or pad).
    void pause();
    // A pass's inputs are complete: its steering and elapsed milliseconds.
    void pass(int elapsed, Steering steering);

    // The submarine drawn at (x, y) at the run's play time (seconds): a
    // daily dive's track for its ghost takes a place every trackMs.
    void place(double playTime, int x, int y);

    bool recording() const { return !stopped; }
    bool runUnderWay() const { return runStart >= 0; }
    bool runIsDaily() const { return runDaily; }
    const std::string& date() const { return dailyDate; }
    // The run's file, its figures left to the caller; none when the tape
    // stopped or no run began on it. The run counts as over.
    std::optional<RunFile> takeRun();

  private:
    void stopIfLong();
    RunTapeWriter tape;
    std::uint32_t seed = 0;
    bool dailyOrigin = false;
    std::string dailyDate;
    long long runStart = -1;
    bool runDaily = false;
    // A pause was left by R or M since the origin: a replay needs the
    // pause's exits on.
    bool exitsTaken = false;
    std::string track;
    bool stopped = false;
    bool told = false;
};
