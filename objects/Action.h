#pragma once
#include <SDL.h>

// What the player asks for, whatever the key, button or touch behind it,
// each declared once here: its enumerator; its name (the settings file's
// "key.<name>" and the page's); its title on the keys panel; its default
// key (an SDL key symbol); its desktop pad button (Linux xpad numbering: A 0,
// B 1, X 2, Y 3, LB 4, RB 5, Back 6, Start 7) and its page pad button (W3C
// standard mapping: Back 8, Start 9, the d-pad 12 to 15), -1 for none. The
// enum, ActionTable's rows, the bindings, the panels, --help, the settings
// and the page follow this list; a new action is one line here plus what
// it does in the states (StateTable's handlers).
#define FATHOMDRIFT_ACTIONS(X)                                                                     \
    X(Up, "up", "Up", SDLK_UP, -1, 12)                                                             \
    X(Down, "down", "Down", SDLK_DOWN, -1, 13)                                                     \
    X(Left, "left", "Left", SDLK_LEFT, -1, 14)                                                     \
    X(Right, "right", "Right", SDLK_RIGHT, -1, 15)                                                 \
    X(Play, "play", "Play and pause", SDLK_p, 7, 9) /* play, pause and resume */                   \
    X(Flare, "flare", "Flare", SDLK_f, 0, 0)                                                       \
    X(Help, "help", "Help", SDLK_h, 3, 3)                                                          \
    X(Menu, "menu", "Menu", SDLK_m, 6, 8)                                                          \
    X(Restart, "restart", "Restart", SDLK_r, 1, 1)                                                 \
    X(Sound, "sound", "Sound on and off", SDLK_s, 2, 2)                                            \
    X(Quit, "quit", "Quit", SDLK_ESCAPE, -1, -1)                                                   \
    X(Keys, "keys", "Keys panel", SDLK_k, -1, -1)                                                  \
    /* Alt+Enter toggles fullscreen too, whatever this is bound to. */                             \
    X(Fullscreen, "fullscreen", "Fullscreen", SDLK_F11, -1, -1)                                    \
    X(Daily, "daily", "Daily dive", SDLK_d, -1, -1)         /* the day's dive, from the menu */    \
    X(Records, "records", "Records", SDLK_b, -1, -1)        /* the records panel, and back */      \
    X(Settings, "settings", "Settings panel", SDLK_o, 4, 4) /* the settings panel, and back */

enum class Action : int {
#define FATHOMDRIFT_ACTION_ENUMERATOR(id, name, title, key, padButton, webButton) id,
    FATHOMDRIFT_ACTIONS(FATHOMDRIFT_ACTION_ENUMERATOR)
#undef FATHOMDRIFT_ACTION_ENUMERATOR
};

inline constexpr int actionCount = 0
#define FATHOMDRIFT_ACTION_COUNT(id, name, title, key, padButton, webButton) +1
    FATHOMDRIFT_ACTIONS(FATHOMDRIFT_ACTION_COUNT)
#undef FATHOMDRIFT_ACTION_COUNT
    ;
