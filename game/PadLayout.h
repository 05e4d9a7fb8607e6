#pragma once
#include <array>
#include <string>

#include "Action.h"

// The desktop pad's default buttons, by how the pad numbers them: classic
// SDL 1.2 gives the kernel's order (an Xbox pad's xpad numbering, or a
// PlayStation pad's), while under sdl12-compat, the SDL 1.2 of today's
// systems, SDL2 reads PlayStation pads itself and numbers them in its
// game-controller order (Options 6, the d-pad 11 to 14); other pads keep
// the kernel's order. The pad's name tells which pad it is.
class PadLayout {
  public:
    enum class Kind {
        Xpad,        // classic SDL 1.2: A 0, B 1, X 2, Y 3, LB 4, RB 5, Back 6, Start 7
        PlayStation, // classic SDL 1.2: cross 0, circle 1, triangle 2, square 3, L1 4,
                     // create 8, options 9
        Controller,  // SDL2's order: A 0, B 1, X 2, Y 3, Back 4, Start 6, LB 9, d-pad 11-14
    };

    // The layout of a pad by its name (SDL_JoystickName) and SDL's kind.
    static Kind of(const std::string& name, bool sdl2Order);
    // True under sdl12-compat (it reports 1.2.50 and up).
    static bool sdl2Order();
    static const char* nameOf(Kind kind);

    // Each action's button in the layout, -1 for none.
    static std::array<int, actionCount> buttons(Kind kind);
};
