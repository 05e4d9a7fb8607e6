// What a touch does besides its action (WebInput): it opens the sound.
#include <emscripten.h>

#include "WebAudio.h"

extern "C" {

// Browsers allow sound only after a gesture: a touch is one.
EMSCRIPTEN_KEEPALIVE void fd_touch_gesture() {
    WebAudio::unlock();
}

} // extern "C"
