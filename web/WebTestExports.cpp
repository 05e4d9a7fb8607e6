#include "WebTestExports.h"

#include <SDL.h>
#include <emscripten.h>

#include "MyProjectMain.h"
#include "Submarine.h"

namespace {

MyProjectMain* game = nullptr;
int passes = 0;

// The scene's submarine, through the game's scene slots.
const Submarine* submarine() {
    return game ? static_cast<const Submarine*>(game->getSceneObject(SceneSlot::Submarine))
                : nullptr;
}

} // namespace

void WebTestExports::follow(MyProjectMain* followed) {
    game = followed;
}

void WebTestExports::countPass() {
    ++passes;
}

extern "C" {

EMSCRIPTEN_KEEPALIVE int fd_passes() {
    return passes;
}

// 1 while the panels speak of taps (a touch device), 0 of keys.
EMSCRIPTEN_KEEPALIVE int fd_touch_spoken() {
    return game && game->speaksTouch() ? 1 : 0;
}

// For the browser test: what the game holds, read without changing it.
EMSCRIPTEN_KEEPALIVE int fd_state() {
    return game ? static_cast<int>(game->getState()) : -1;
}

EMSCRIPTEN_KEEPALIVE int fd_highscore() {
    return game ? game->getRun().highscore : -1;
}

EMSCRIPTEN_KEEPALIVE double fd_submarine_x() {
    return game && submarine() ? submarine()->x : -1;
}

EMSCRIPTEN_KEEPALIVE double fd_submarine_y() {
    return game && submarine() ? submarine()->y : -1;
}

// The screen the game draws into: its pixels (0x00RRGGBB words, one row
// after another, width * height of them), for comparing with the canvas.
EMSCRIPTEN_KEEPALIVE const void* fd_screen_pixels() {
    SDL_Surface* screen = SDL_GetVideoSurface();
    return screen ? screen->pixels : nullptr;
}

EMSCRIPTEN_KEEPALIVE double fd_distance() {
    return game ? game->getRun().distance : -1;
}

// The prompt shown (0 none, 1 steer, 2 fuel, 3 torpedo, 4 mines).
EMSCRIPTEN_KEEPALIVE int fd_prompt() {
    return game ? static_cast<int>(game->additions().prompt()) : -1;
}

// Whether the pause panel offers restart and menu (not in Classic): the
// page shows their touch controls on it too.
EMSCRIPTEN_KEEPALIVE int fd_pause_exits() {
    return game && game->additions().settings().feedbackOn() ? 1 : 0;
}

// For the page's board: 1 while the scene is a daily dive's (from its start
// to the way back to the menu), else 0.
EMSCRIPTEN_KEEPALIVE int fd_daily() {
    return game && !game->getDailyDate().empty() ? 1 : 0;
}

// 1 when the additions are on (not Classic): the board is one of them.
EMSCRIPTEN_KEEPALIVE int fd_additions() {
    return game && !game->additions().settings().classic ? 1 : 0;
}

} // extern "C"
