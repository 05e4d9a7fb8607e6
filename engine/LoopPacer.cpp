#include "LoopPacer.h"

#include <algorithm>

#include "WindowSystem.h"

LoopPacer::LoopPacer(int rate, Clock clock, Sleep sleep, InputWaiting input, WaitForInput wait)
    : clock(clock ? std::move(clock) : Clock(SDL_GetTicks)),
      inputWaiting(input ? std::move(input) : InputWaiting(sdlInputWaiting)),
      waitForInput(wait    ? std::move(wait)
                   : sleep ? WaitForInput()
                           : WaitForInput(WindowSystem::waitForInput)) {
    this->sleep = sleep ? std::move(sleep) : Sleep(SDL_Delay);
    setRate(rate);
}

void LoopPacer::setRate(int passesPerSecond) {
    passRate = passesPerSecond <= uncapped ? uncapped : std::max(passesPerSecond, slowestRate);
    started = false;
}

bool LoopPacer::sdlInputWaiting() {
#ifdef __EMSCRIPTEN__
    // The page paces nothing: the browser calls each pass, and its SDL has
    // no queue to peek into.
    return false;
#else
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_ALLEVENTS & ~SDL_MOUSEMOTIONMASK) > 0;
#endif
}

void LoopPacer::waitForPass() {
    if (passRate == uncapped)
        return;
    Uint32 now = clock();
    if (!started) {
        started = true;
        due = now;
        dueFraction = 0;
    }
    // Differences taken modulo 2^32, so a wrapping tick count keeps pacing.
    while (static_cast<Sint32>(due - now) > 0) {
        if (!wokenEarly && inputWaiting()) {
            wokenEarly = true;
            return;
        }
        // After an early wake the queue is not pumped again before the due
        // pass, so a wait on the window system would end at once: slices.
        if (wokenEarly || !waitForInput || !waitForInput(due - now))
            sleep(std::min<Uint32>(due - now, sleepSlice));
        now = clock();
    }
    scheduleNext(now);
}

void LoopPacer::scheduleNext(Uint32 now) {
    wokenEarly = false;
    dueFraction += 1000000 / passRate;
    due += static_cast<Uint32>(dueFraction / 1000);
    dueFraction %= 1000;
    // A loop a whole pass behind (a slow pass, a stopped process) starts
    // afresh rather than running passes back to back to catch up.
    if (static_cast<Sint32>(due - now) <= 0) {
        due = now + static_cast<Uint32>(1000 / passRate);
        dueFraction = 0;
    }
}
