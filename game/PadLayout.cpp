/*
 * Turns a pad's name and the linked SDL's version into a table of default buttons, indexed by
 * action. The answer of sdl2Order goes into of together with the name, and the kind that comes
 * back goes into buttons. That starts from the action table's own numbers and overwrites some of
 * them for the kind. No state is kept between calls.
 */
#include "PadLayout.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "ActionTable.h"

namespace {
// Only the name is lowered, so word must be given in lower case.
bool mentions(const std::string& name, const char* word) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(word) != std::string::npos;
}
} // namespace

PadLayout::Kind PadLayout::of(const std::string& name, bool sdl2) {
    // SDL2 reads PlayStation pads itself (HIDAPI), in its controller order;
    // other pads come through the kernel's driver in its order, as under
    // classic SDL 1.2.
    for (const char* word :
         {"sony", "playstation", "dualsense", "dualshock", "ps4", "ps5", "wireless controller"})
        if (mentions(name, word))
            return sdl2 ? Kind::Controller : Kind::PlayStation;
    // An empty or unknown name ends here too, whatever sdl2 says.
    return Kind::Xpad;
}

bool PadLayout::sdl2Order() {
    // The library loaded at run time is asked, not the headers compiled against: 1.2.15 gives
    // false, 1.2.60 true.
    const SDL_version* linked = SDL_Linked_Version();
    return linked && linked->major == 1 && linked->minor == 2 && linked->patch >= 50;
}

const char* PadLayout::nameOf(Kind kind) {
    switch (kind) {
    case Kind::Xpad:
        return "xpad";
    case Kind::PlayStation:
        return "PlayStation";
    case Kind::Controller:
        return "SDL2 controller";
    }
    return "";
}

std::array<int, actionCount> PadLayout::buttons(Kind kind) {
    // Starts at 0, a real button, so an action needs a row in the table to get its number or -1.
    std::array<int, actionCount> out{};
    for (const auto& row : ActionTable::rows())
        out[static_cast<int>(row.action)] = row.padButton;
    // Actions not set below keep the table's number, as the four directions do for PlayStation.
    auto set = [&](Action action, int button) { out[static_cast<int>(action)] = button; };
    switch (kind) {
    case Kind::Xpad:
        break; // the action table's own
    case Kind::PlayStation:
        set(Action::Play, 9);     // options
        set(Action::Flare, 0);    // cross
        set(Action::Restart, 1);  // circle
        set(Action::Help, 2);     // triangle
        set(Action::Sound, 3);    // square
        set(Action::Settings, 4); // L1
        set(Action::Menu, 8);     // create
        break;
    case Kind::Controller:
        set(Action::Flare, 0);
        set(Action::Restart, 1);
        set(Action::Sound, 2);
        set(Action::Help, 3);
        set(Action::Menu, 4);     // back, create, share
        set(Action::Play, 6);     // start, options
        set(Action::Settings, 9); // left shoulder
        set(Action::Up, 11);
        set(Action::Down, 12);
        set(Action::Left, 13);
        set(Action::Right, 14);
        break;
    }
    return out;
}
