#pragma once
#include <SDL.h>

#include <deque>

// The page's keyboard, focus and visibility as SDL 1.2 events: keys carry
// SDL 1.2's own key symbols (the arrows are 273 to 276, letters their
// lower-case codes), a key held down does not repeat, and losing the focus
// or being hidden arrives as SDL_ACTIVEEVENT, as on the desktop.
class WebEvents {
  public:
    // Listens on the page; once.
    static void listen();
    static bool poll(SDL_Event* event);
    static void push(const SDL_Event& event);
    // Called after every event pushed (the page's loop wakes from rest).
    static void onPush(void (*callback)());
    // The SDL 1.2 symbol of a browser key code, or 0 for keys the page leaves
    // to the browser (Tab among them, which moves between the page's
    // buttons). Any key with Ctrl, Alt or Meta is left to the browser too.
    static int symbolFor(unsigned long keyCode);

  private:
    static std::deque<SDL_Event> queue;
    static bool listening;
    static void (*pushed)();
};
