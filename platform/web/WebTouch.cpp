// The page's touch controls reach the game as the keys they stand for: the
// page's own event queue is the only way in, and keys are what the game reads.
#include <SDL.h>
#include <emscripten.h>

#include "WebAudio.h"
#include "WebEvents.h"

extern "C" {

// A key of SDL 1.2 pressed (down 1) or released (down 0) by a touch control.
EMSCRIPTEN_KEEPALIVE void fd_touch_key(int symbol, int down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = static_cast<SDLKey>(symbol);
    WebEvents::push(event);
}

// Browsers allow sound only after a gesture: a touch is one.
EMSCRIPTEN_KEEPALIVE void fd_touch_gesture() {
    WebAudio::unlock();
}

} // extern "C"
