#pragma once
#include <memory>

#include "ISteering.h"
#include "RunFile.h"

// A run file's passes fed to the game in place of the player: its actions,
// its steering (the submarine steers by this) and its elapsed times.
class RunPlayback : public ISteering {
  public:
    explicit RunPlayback(RunFile file);
    RunPlayback(const RunPlayback&) = delete;
    RunPlayback& operator=(const RunPlayback&) = delete;

    // The next pass; false once all are played.
    bool next(RunTapeReader::Pass& pass);
    // Every pass played: nothing more to do.
    bool finished() const { return done || reader->atEnd(); }
    long long played() const { return reader->passesRead(); }
    const RunFile& file() const { return run; }
    Steering steering() const override { return current; }

  private:
    RunFile run;
    std::unique_ptr<RunTapeReader> reader;
    Steering current;
    bool done = false;
};
