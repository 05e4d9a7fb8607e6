/*
 * Merges pads, injected actions and the keyboard into one answer to what the player holds and
 * where they steer. handle writes each input into the state of its own source, and held and
 * steering combine those states when asked. Because the sources are kept apart, letting go on one
 * device does not drop an action still held on another.
 */
#include "Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ActionTable.h"
#include "GameConfig.h"
#include "IHeldKeys.h"
#include "InputMap.h"

namespace {
using Kind = InputEvent::Kind;

// Injected codes arrive as plain numbers, so they are checked before they index a table.
bool validAction(int index) {
    return index >= 0 && index < actionCount;
}

// The clamp matters at the low end: an axis at -32768 would otherwise give slightly less than -1.
double unit(int value, double full) {
    return std::clamp(value / full, -1.0, 1.0);
}
} // namespace

std::vector<Action> Controls::handle(const InputEvent& input) {
    std::vector<Action> pressed;
    // A press is reported only when this table's entry goes from up to down, so repeats give
    // nothing. The same action pressed on a second source is reported again.
    auto set = [&](std::array<bool, actionCount>& table, int index, bool down) {
        if (!validAction(index))
            return;
        if (down && !table[index])
            pressed.push_back(static_cast<Action>(index));
        table[index] = down;
    };
    switch (input.kind) {
    case Kind::PadButtonDown:
    case Kind::PadButtonUp:
        if (input.pad == 0)
            if (auto action = map.actionOfPadButton(input.code))
                set(byPad, static_cast<int>(*action), input.kind == Kind::PadButtonDown);
        break;
    case Kind::PadHat:
        // One hat event carries the whole position, so all four directions are set: a missing bit
        // is a release.
        if (input.pad == 0 && input.code == 0) {
            set(byHat, static_cast<int>(Action::Up), input.x & SDL_HAT_UP);
            set(byHat, static_cast<int>(Action::Down), input.x & SDL_HAT_DOWN);
            set(byHat, static_cast<int>(Action::Left), input.x & SDL_HAT_LEFT);
            set(byHat, static_cast<int>(Action::Right), input.x & SDL_HAT_RIGHT);
        }
        break;
    case Kind::PadAxis:
        // The lean is stored with the dead zone already taken off, so a new zone counts from the
        // next stick event.
        if (input.pad == 0 && input.code == 0)
            stickX = lean(unit(input.x, 32767.0));
        else if (input.pad == 0 && input.code == 1)
            stickY = lean(unit(input.x, 32767.0));
        break;
    case Kind::PadStick:
        stickX = lean(unit(input.x, 1000.0));
        stickY = lean(unit(input.y, 1000.0));
        break;
    case Kind::Action:
        set(injected, input.code, input.x != 0);
        break;
    case Kind::Steer:
        // Injected steering comes in thousandths, 500 being 0.5, and skips the dead zone.
        steerX = unit(input.x, 1000.0);
        steerY = unit(input.y, 1000.0);
        break;
    case Kind::PadLost:
        releasePad();
        break;
    default:
        break;
    }
    return pressed;
}

bool Controls::held(Action action) const {
    const int i = static_cast<int>(action);
    const bool byKey = keys && keys->held(map.keyOf(action));
    return byKey || byPad[i] || byHat[i] || injected[i];
}

// The axes are settled separately, so a held key can drive one while the stick drives the other.
// Negative y is up.
Steering Controls::steering() const {
    Steering s;
    if (held(Action::Right))
        s.x = 1.0;
    else if (held(Action::Left))
        s.x = -1.0;
    else
        s.x = stickX != 0.0 ? stickX : steerX;
    if (held(Action::Up))
        s.y = -1.0;
    else if (held(Action::Down))
        s.y = 1.0;
    else
        s.y = stickY != 0.0 ? stickY : steerY;
    return s;
}

void Controls::releasePad() {
    byPad.fill(false);
    byHat.fill(false);
    stickX = stickY = 0.0;
    // The page's pad arrives injected; touch is let go with it.
    injected.fill(false);
    steerX = steerY = 0.0;
}

double Controls::lean(double value) const {
    const double magnitude = std::fabs(value);
    if (magnitude <= zone)
        return 0.0;
    // Rescaled so that the lean starts from 0 at the zone's edge without a jump: with a zone of
    // 0.2, 0.6 gives (0.6 - 0.2) / 0.8 = 0.5.
    return std::copysign((magnitude - zone) / (1.0 - zone), value);
}
