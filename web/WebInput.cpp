// What the page's touch controls and game pads send to the game: each call
// pushes an input onto SDL's queue, which the next pass reads as the desktop
// reads its keys and pad.
#include <emscripten.h>

#include <algorithm>

#include "ActionTable.h"
#include "InputEvent.h"

namespace {
int clampThousand(int value) {
    return std::clamp(value, -1000, 1000);
}
} // namespace

extern "C" {

// An action by number (the game's Action), pressed (1) or let go (0).
EMSCRIPTEN_KEEPALIVE void fd_action(int action, int down) {
    InputEvent::pushUser(InputEvent::userAction, action, down ? 1 : 0);
}

// A steering vector in thousandths, negative left and up; 0, 0 lets go.
EMSCRIPTEN_KEEPALIVE void fd_steer(int x, int y) {
    InputEvent::pushUser(InputEvent::userSteer, clampThousand(x), clampThousand(y));
}

// A pad's button in the standard mapping, pressed or let go; the action
// table says what it stands for.
EMSCRIPTEN_KEEPALIVE void fd_pad_button(int button, int down) {
    if (auto action = ActionTable::ofPadButton(button, true))
        fd_action(static_cast<int>(*action), down);
}

// A pad's left stick in thousandths; the game applies the pad's dead zone.
EMSCRIPTEN_KEEPALIVE void fd_pad_stick(int x, int y) {
    InputEvent::pushUser(InputEvent::userPadStick, clampThousand(x), clampThousand(y));
}

// The pad in use went away.
EMSCRIPTEN_KEEPALIVE void fd_pad_lost() {
    InputEvent::pushUser(InputEvent::userPadLost, 0, 0);
}

} // extern "C"
