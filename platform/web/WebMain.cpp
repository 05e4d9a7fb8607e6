// The program of the page: the same game as the desktop's, one pass of its
// main loop per browser frame.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>

#include "DataFolder.h"
#include "GameConfig.h"
#include "LoopPacer.h"
#include "MyProjectMain.h"
#include "Random.h"
#include "Submarine.h"
#include "WebAudio.h"
#include "WebPassTimes.h"

namespace {

// The page's files: the pictures, font and sounds packed with it, and the
// player's record and settings, kept in the browser's storage.
constexpr const char* kDataFolder = "/data/";
constexpr const char* kRecord = "/save/highscore.log";

std::unique_ptr<MyProjectMain> game;

// The scene's submarine, through the game's scene slots.
const Submarine* submarine() {
    return game ? static_cast<const Submarine*>(game->getSceneObject(SceneSlot::Submarine))
                : nullptr;
}
// Playing passes (a run before and after), each followed by one copy of the
// whole background onto a surface laid out as the screen: the desktop
// benchmark's baseline, timed under the same load as the passes.
WebPassTimes passTimes;
WebPassTimes copyTimes;
SDL_Surface* copyTarget = nullptr;
double lastFrame = 0;
// Passes run, for the page's tests.
int passes = 0;

// The desktop's loop runs the game's rate of passes a second (60); the
// browser calls once per display frame, so a faster display (90, 120,
// 144 Hz) skips the frames between due passes. A frame up to a quarter of
// a period early counts as due and sets the schedule, so a 60 Hz display,
// whose frames wobble and may come a little faster than 60 a second, skips
// none.
double nextDue = 0;

bool passDue(double now) {
    const int rate = game->getPacer().rate();
    if (rate <= LoopPacer::uncapped)
        return true;
    const double period = 1000.0 / rate;
    if (nextDue && now < nextDue - period / 4)
        return false;
    // On schedule (from an early frame's time), or afresh after a frame a
    // whole period late.
    nextDue = nextDue && now - nextDue < period ? std::min(now, nextDue) + period : now + period;
    return true;
}

void timeBaselineCopy() {
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!game->getBackground() || !screen)
        return;
    if (!copyTarget || copyTarget->w != screen->w || copyTarget->h != screen->h) {
        if (copyTarget)
            SDL_FreeSurface(copyTarget);
        const SDL_PixelFormat* f = screen->format;
        copyTarget = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, 32, f->Rmask,
                                          f->Gmask, f->Bmask, f->Amask);
        if (!copyTarget)
            return;
    }
    SDL_Rect whole = {0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(screen->h)};
    SDL_Rect at = whole;
    const double began = emscripten_get_now();
    SDL_BlitSurface(game->getBackground(), &whole, copyTarget, &at);
    copyTimes.add(emscripten_get_now() - began);
}

bool startGame() {
    game = std::make_unique<MyProjectMain>();
    game->setFontPath(DataFolder::file(config::files::font));
    game->setHighscorePath(kRecord);
    Random::seed(static_cast<unsigned>(std::time(nullptr)));
    const int code =
        game->start(config::window::caption, config::window::width, config::window::height,
                    game->getFontPath().c_str(), config::fontSize::normal);
    return code == 0 && !game->hasSetupFailed();
}

void onFrame() {
    if (!game)
        return;
    const double began = emscripten_get_now();
    if (!passDue(began))
        return;
    ++passes;
    // What the desktop's audio thread does meanwhile: the sound's glides
    // move on by the time that has passed.
    if (lastFrame)
        WebAudio::advance(began - lastFrame);
    lastFrame = began;
    const GameState before = game->getState();
    const double passBegan = emscripten_get_now();
    game->runPass();
    const double took = emscripten_get_now() - passBegan;
    if (before == GameState::Playing && game && game->getState() == GameState::Playing) {
        passTimes.add(took);
        timeBaselineCopy();
    }
    if (game->getExitCode() == -1)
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

EMSCRIPTEN_KEEPALIVE double fd_distance() {
    return game ? game->getRun().distance : -1;
}

// Playing passes in milliseconds since the last reset: count, median, 99th
// percentile, longest; for the page's performance figures.
EMSCRIPTEN_KEEPALIVE double fd_pass_figure(int which) {
    return passTimes.figure(which);
}

// The same of the whole-background copies timed after them.
EMSCRIPTEN_KEEPALIVE double fd_copy_figure(int which) {
    return copyTimes.figure(which);
}

EMSCRIPTEN_KEEPALIVE int fd_passes() {
    return passes;
}

EMSCRIPTEN_KEEPALIVE void fd_pass_reset() {
    passTimes.reset();
    copyTimes.reset();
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
