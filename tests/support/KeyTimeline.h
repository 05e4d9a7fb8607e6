#pragma once
// Key presses by pass number for scripted runs: each is pushed on SDL's
// queue, by whoever plays the script, just before its pass.
#include <SDL.h>

#include <cstring>
#include <map>
#include <utility>

class KeyTimeline {
  public:
    // Down before pass `at`, up before the next one.
    void tap(int at, int key) { hold(at, at + 1, key); }
    // Down before pass `from`, up before pass `to`.
    void hold(int from, int to, int key) {
        events.insert({from, {true, key}});
        events.insert({to, {false, key}});
    }
    // Calls f(down, key) for each press of the pass, in the order given.
    template <class F> void forPass(int pass, F&& f) const {
        const auto range = events.equal_range(pass);
        for (auto it = range.first; it != range.second; ++it)
            f(it->second.first, it->second.second);
    }
    // A press as a key gives it, on SDL's queue: the usual player of a script.
    static void pushToSdl(bool down, int key) {
        SDL_Event e;
        std::memset(&e, 0, sizeof e);
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = static_cast<SDLKey>(key);
        SDL_PushEvent(&e);
    }
    // The deterministic replay's minute: help and back, a run steered every
    // way with flares, pauses, and a restart should the run end.
    static KeyTimeline replayMinute() {
        KeyTimeline t;
        t.tap(60, 'h');
        t.tap(120, 'h');
        t.tap(150, 'p');
        t.hold(200, 420, SDLK_RIGHT);
        t.tap(450, 'f');
        t.hold(500, 560, SDLK_UP);
        t.tap(800, 'p');
        t.tap(900, 'p');
        t.hold(1000, 1030, SDLK_DOWN);
        t.hold(1100, 1400, SDLK_LEFT);
        t.tap(1500, 'f');
        t.hold(1600, 1900, SDLK_RIGHT);
        t.hold(1650, 1700, SDLK_UP);
        t.tap(2000, 'p');
        t.tap(2060, 'p');
        t.hold(2200, 2600, SDLK_DOWN);
        t.tap(2700, 'r');
        t.hold(2750, 3000, SDLK_RIGHT);
        t.tap(3100, 'f');
        t.hold(3200, 3300, SDLK_UP);
        return t;
    }

  private:
    std::multimap<int, std::pair<bool, int>> events;
};
