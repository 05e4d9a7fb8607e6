// The program of the page: the same game as the desktop's, one pass of its
// main loop per browser frame.
#include <emscripten.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include "DataFolder.h"
#include "GameConfig.h"
#include "MyProjectMain.h"
#include "Random.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "WebAudio.h"
#include "WebPassTimes.h"

namespace {

// The page's files: the pictures, font and sounds packed with it, and the
// player's record and settings, kept in the browser's storage.
constexpr const char* kDataFolder = "/data/";
constexpr const char* kRecord = "/save/highscore.log";

std::unique_ptr<MyProjectMain> game;
WebPassTimes passTimes;
double lastFrame = 0;

bool startGame() {
    game = std::make_unique<MyProjectMain>();
    game->fontPath = DataFolder::file(config::files::font);
    game->highscorePath = kRecord;
    Random::seed(static_cast<unsigned>(std::time(nullptr)));
    const int code =
        game->start(config::window::caption, config::window::width, config::window::height,
                    game->fontPath.c_str(), config::fontSize::normal);
    return code == 0 && !game->setupFailed;
}

void onFrame() {
    if (!game)
        return;
    const double began = emscripten_get_now();
    // What the desktop's audio thread does meanwhile: the sound's glides
    // move on by the time that has passed.
    if (lastFrame)
        WebAudio::advance(began - lastFrame);
    lastFrame = began;
    game->runPass();
    passTimes.add(emscripten_get_now() - began);
    if (game->exitCode == -1)
        return;
    // Escape quits on the desktop; a page cannot close itself, so the game
    // ends as it would there (a record made mid-run is kept) and starts
    // again at the menu.
    game->shutDown();
    game.reset();
    if (!startGame()) {
        game.reset();
        emscripten_cancel_main_loop();
    }
}

} // namespace

extern "C" {

// For the browser test: what the game holds, read without changing it.
EMSCRIPTEN_KEEPALIVE int fd_state() {
    return game ? static_cast<int>(game->state) : -1;
}

EMSCRIPTEN_KEEPALIVE int fd_highscore() {
    return game && game->statusBar ? game->statusBar->highscore : -1;
}

EMSCRIPTEN_KEEPALIVE double fd_submarine_x() {
    return game && game->submarine ? game->submarine->x : -1;
}

EMSCRIPTEN_KEEPALIVE double fd_submarine_y() {
    return game && game->submarine ? game->submarine->y : -1;
}

EMSCRIPTEN_KEEPALIVE double fd_distance() {
    return game && game->statusBar ? game->statusBar->distance : -1;
}

// Pass durations in milliseconds since the last call: count, median, 99th
// percentile, longest; for the page's performance figures.
EMSCRIPTEN_KEEPALIVE double fd_pass_figure(int which) {
    return passTimes.figure(which);
}

EMSCRIPTEN_KEEPALIVE void fd_pass_reset() {
    passTimes.reset();
}

} // extern "C"

int main() {
    DataFolder::use(kDataFolder);
    if (!startGame()) {
        std::fprintf(stderr, "fathomdrift: the game could not start\n");
        return 1;
    }
    // The browser's frame rate; main returns and the loop goes on.
    emscripten_set_main_loop(onFrame, 0, 0);
    return 0;
}
