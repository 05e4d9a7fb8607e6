#pragma once
#include <SDL.h>

#include <memory>

class LoopPacer;

// The engine's main loop: when the next pass is due, the pass's time from
// the tick source, the default step's pacing and whether the loop goes on.
class MainLoop {
  public:
    MainLoop();
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // Where the pass time comes from; tests install a controlled clock.
    static void setTickSource(Uint32 (*source)());
    static Uint32 ticks();

    // Sleeps until the next pass is due.
    void waitForPass();
    // Reads the tick count for the pass about to run.
    void beginPass();
    int now() const { return currentTime; }
    // The default step: true (and the next one scheduled 10 ms on) when it
    // is due at this pass.
    bool stepDue();

    bool goesOn() const { return exitCode == -1; }
    int getExitCode() const { return exitCode; }
    void setExitCode(int code) { exitCode = code; }
    LoopPacer& getPacer() { return *pacer; }

  private:
    friend class EngineProbe;

    int exitCode = -1;
    int currentTime = 0;
    int nextStepTime = 0;
    std::unique_ptr<LoopPacer> pacer;
    static Uint32 (*tickSource)();
};
