#pragma once
#include <SDL.h>

#include <functional>

// Paces the main loop: a pass is due every 1/rate of a second, and until it
// is the loop sleeps. Where the window system can be waited on, the sleep
// ends when it has input; elsewhere the loop looks for input between short
// sleeps. Either way a key press is handled at once instead of at the next
// due pass.
class LoopPacer {
  public:
    static constexpr int defaultRate = 60;
    static constexpr int slowestRate = 30;
    // No pacing at all: passes follow each other at once (benchmarks).
    static constexpr int uncapped = 0;
    // The longest single sleep while a pass is not yet due and nothing can
    // be waited on, in ms.
    static constexpr Uint32 sleepSlice = 4;

    using Clock = std::function<Uint32()>;
    using Sleep = std::function<void(Uint32 ms)>;
    // True when input that should be handled now waits in the queue.
    using InputWaiting = std::function<bool()>;
    // Sleeps until input may have come or ms have passed; false where it
    // cannot wait at all (then the pacer sleeps in slices).
    using WaitForInput = std::function<bool(Uint32 ms)>;

    // Defaults: SDL_GetTicks, SDL_Delay, SDL's event queue, and the window
    // system's wait, which only the default sleep gets (a controlled clock
    // would not move during a real wait).
    explicit LoopPacer(int rate = defaultRate, Clock clock = nullptr, Sleep sleep = nullptr,
                       InputWaiting input = nullptr, WaitForInput wait = nullptr);

    // Passes per second: uncapped, or clamped to slowestRate and up.
    void setRate(int passesPerSecond);
    int rate() const { return passRate; }

    // Returns when the next pass is due, or earlier when input arrives
    // (at most once between two due passes, so input left in the queue
    // cannot make the loop spin).
    void waitForPass();

    // SDL's queue holds something other than mouse motion (which alone
    // would wake the loop hundreds of times a second).
    static bool sdlInputWaiting();

  private:
    void scheduleNext(Uint32 now);

    int passRate = defaultRate;
    Clock clock;
    Sleep sleep;
    InputWaiting inputWaiting;
    WaitForInput waitForInput;
    bool started = false;
    // When the next pass is due, in ms and thousandths of a ms.
    Uint32 due = 0;
    int dueFraction = 0;
    bool wokenEarly = false;
};
