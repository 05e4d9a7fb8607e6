/*
 * Turns SDL's joystick and user events into the engine's own input records, and packs injected
 * inputs into user events. pushUser stores two integers in the event's pointer fields; when such
 * an event is later given to from, fromUser reads them back out. Other event types, and user
 * events with an unknown code, give no input at all.
 */
#include "InputEvent.h"

#include <cstdint>
#include <cstring>

namespace {
// Undoes the cast in pushUser: going through intptr_t brings a negative value such as -1000 back
// unchanged.
int integerOf(void* data) {
    return static_cast<int>(reinterpret_cast<intptr_t>(data));
}

InputEvent make(InputEvent::Kind kind, int code, int x = 0, int y = 0, int pad = 0) {
    InputEvent input;
    input.kind = kind;
    input.code = code;
    input.x = x;
    input.y = y;
    input.pad = pad;
    return input;
}

std::optional<InputEvent> fromUser(const SDL_UserEvent& user) {
    const int a = integerOf(user.data1);
    const int b = integerOf(user.data2);
    switch (user.code) {
    case InputEvent::userAction:
        // Whatever nonzero integer was pushed, x comes out as exactly 1.
        return make(InputEvent::Kind::Action, a, b != 0 ? 1 : 0);
    case InputEvent::userSteer:
        return make(InputEvent::Kind::Steer, 0, a, b);
    case InputEvent::userPadStick:
        return make(InputEvent::Kind::PadStick, 0, a, b);
    case InputEvent::userPadLost:
        return make(InputEvent::Kind::PadLost, 0);
    default:
        return std::nullopt;
    }
}
} // namespace

std::optional<InputEvent> InputEvent::from(const SDL_Event& event) {
    using K = Kind;
    switch (event.type) {
    case SDL_JOYAXISMOTION:
        return make(K::PadAxis, event.jaxis.axis, event.jaxis.value, 0, event.jaxis.which);
    case SDL_JOYHATMOTION:
        return make(K::PadHat, event.jhat.hat, event.jhat.value, 0, event.jhat.which);
    case SDL_JOYBUTTONDOWN:
        return make(K::PadButtonDown, event.jbutton.button, 0, 0, event.jbutton.which);
    case SDL_JOYBUTTONUP:
        return make(K::PadButtonUp, event.jbutton.button, 0, 0, event.jbutton.which);
    case SDL_USEREVENT:
        return fromUser(event.user);
    default:
        return std::nullopt;
    }
}

void InputEvent::pushUser(int code, int a, int b) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_USEREVENT;
    event.user.type = SDL_USEREVENT;
    event.user.code = code;
    event.user.data1 = reinterpret_cast<void*>(static_cast<intptr_t>(a));
    event.user.data2 = reinterpret_cast<void*>(static_cast<intptr_t>(b));
    // SDL copies the event into its queue, so a local one is enough.
    SDL_PushEvent(&event);
}
