#pragma once
#include <SDL.h>

// The game's clock: the engine's tick count less the time it stood still
// (pauses, a run's end, stalls, the game's own saving). Every value is read
// at the tick count of the pass, handed in; differences are taken modulo
// 2^32, as the tick count wraps after 49.7 days.
class GameClock {
  public:
    // What one pass plays.
    struct Pass {
        int elapsed = 0;
        // The gap was a stall (the process stopped, the machine asleep).
        bool stalled = false;
    };

    int read(int tick) const;
    void freeze(int tick);
    void resume(int tick);
    bool isFrozen() const { return frozen; }

    // The time played since the previous pass (none at the first). The
    // game's own time (ownMs) is skipped as a pause is, and so is a whole
    // gap beyond stallBound (0: no bound), which then plays nothing.
    Pass pass(int tick, Uint32 ownMs, Uint32 stallBound);

    // What the tests check.
    int lastPass() const { return lastPassTime; }
    int offset() const { return skipped; }
    int frozenAt() const { return frozenTime; }

  private:
    bool frozen = false;
    int frozenTime = 0;
    // The engine time skipped so far.
    int skipped = 0;
    // The game time at the previous pass (taken at the first one).
    int lastPassTime = 0;
    bool started = false;
};
