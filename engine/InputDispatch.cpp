/*
 * Empties SDL's event queue and passes each event to the engine or the window, keeping a table of
 * held keys and the last pointer positions on the way. The table exists only between openTable and
 * closeTable; outside that time keys read as up and changes to them are dropped.
 */
#include "InputDispatch.h"

#include "BaseEngine.h"
#include "EngineWindow.h"
#include "InputEvent.h"

void InputDispatch::openTable() {
    // make_unique zeroes the array, so every key starts as up.
    keyStates = std::make_unique<int[]>(keyTableSize);
}

void InputDispatch::closeTable() {
    keyStates.reset();
}

int InputDispatch::keyState(int key) const {
    // The cast turns a negative key into a huge number, so one comparison covers both ends of the
    // table.
    if (!keyStates || static_cast<unsigned>(key) >= keyTableSize)
        return 0;
    return keyStates[key];
}

void InputDispatch::setKey(int key, int value) {
    if (keyStates && static_cast<unsigned>(key) < keyTableSize)
        keyStates[key] = value;
}

bool InputDispatch::drain(BaseEngine& engine, EngineWindow& window) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Comes before the switch, which reads the pointer coordinates from the event.
        window.mapPointer(event);
        switch (event.type) {
        case SDL_KEYDOWN:
            // Set before the callback, so a handler asking for this key's state sees the new
            // value.
            setKey(event.key.keysym.sym, 1);
            engine.onKeyPressed(event.key.keysym.sym);
            break;
        case SDL_KEYUP:
            setKey(event.key.keysym.sym, 0);
            engine.onKeyReleased(event.key.keysym.sym);
            break;
        case SDL_MOUSEMOTION:
            mouseX = event.motion.x;
            mouseY = event.motion.y;
            engine.onMouseMoved(mouseX, mouseY);
            break;
        case SDL_MOUSEBUTTONDOWN:
            mouseDownX = event.button.x;
            mouseDownY = event.button.y;
            engine.onMouseButtonPressed(event.button.button, mouseDownX, mouseDownY);
            break;
        case SDL_MOUSEBUTTONUP:
            mouseUpX = event.button.x;
            mouseUpY = event.button.y;
            engine.onMouseButtonReleased(event.button.button, mouseUpX, mouseUpY);
            break;
        case SDL_ACTIVEEVENT:
            engine.onFocusChanged(event.active.gain != 0, event.active.state);
            break;
        case SDL_VIDEORESIZE:
            window.resize(event.resize.w, event.resize.h);
            break;
        case SDL_QUIT:
            // Events queued after the quit stay unread.
            return false;
        default:
            // What no slot above takes: pads and what a platform injects.
            if (auto input = InputEvent::from(event))
                engine.onInput(*input);
            break;
        }
    }
    return true;
}
