#pragma once
#include <SDL.h>

#include <optional>

// One input that no key or pointer slot of the engine takes, as the engine
// hands it to a game: a pad's axis, hat or button, or what a platform
// injects on SDL's queue as SDL_USEREVENT (an action by index, a steering
// vector, a pad's stick, a pad gone). The game decides what each means.
class InputEvent {
  public:
    enum class Kind {
        PadAxis,       // code: axis; x: -32768..32767
        PadHat,        // code: hat; x: SDL_HAT_* bits
        PadButtonDown, // code: button
        PadButtonUp,   // code: button
        Action,        // code: action index; x: 1 down, 0 up
        Steer,         // x, y: -1000..1000 (negative left/up); 0, 0 releases
        PadStick,      // x, y: -1000..1000, before the pad's dead zone
        PadLost,       // the pad in use went away
    };

    // The SDL_USEREVENT codes the platforms push (data1, data2 as integers).
    static constexpr int userAction = 1;   // action index, 1 down / 0 up
    static constexpr int userSteer = 2;    // x, y in -1000..1000
    static constexpr int userPadStick = 3; // x, y in -1000..1000
    static constexpr int userPadLost = 4;  // nothing

    Kind kind = Kind::PadLost;
    int code = 0;
    int x = 0;
    int y = 0;
    // Which pad, for the pad's kinds.
    int pad = 0;

    // The input an SDL event carries; none for events that are not input or
    // that the engine's key and pointer slots take.
    static std::optional<InputEvent> from(const SDL_Event& event);

    // Pushes a user event of one of the codes above onto SDL's queue.
    static void pushUser(int code, int a, int b);
};
