#pragma once
#include <SDL.h>

// A locked screen refuses blits: while render holds it locked, a blit onto
// any surface releases it for the guard's lifetime and locks it again after.
class ScreenUnlock {
  public:
    ScreenUnlock(SDL_Surface* screen, bool screenLocked)
        : released(screenLocked && screen && SDL_MUSTLOCK(screen) ? screen : nullptr) {
        if (released)
            SDL_UnlockSurface(released);
    }
    ~ScreenUnlock() {
        if (released)
            SDL_LockSurface(released);
    }
    ScreenUnlock(const ScreenUnlock&) = delete;
    ScreenUnlock& operator=(const ScreenUnlock&) = delete;

  private:
    SDL_Surface* released;
};
