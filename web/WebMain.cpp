// The program of the page: the same game as the desktop's, one pass of its
// main loop per browser frame.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "DataFolder.h"
#include "MyProjectMain.h"
#include "Settings.h"
#include "StartUp.h"
#include "WebAudio.h"
#include "WebBench.h"
#include "WebEvents.h"
#include "WebFramePacer.h"
#include "WebTestExports.h"
#include "WebWords.h"

extern "C" const char* fd_bar_text();

namespace {

// The page's files: the pictures, font and sounds packed with it, and the
// player's record and settings, kept in the browser's storage.
constexpr const char* kDataFolder = "/data/";
constexpr const char* kRecord = "/save/highscore.log";

std::unique_ptr<MyProjectMain> game;
double lastFrame = 0;
WebFramePacer pacer;
int toldState = -2;
// The loop asks for no frames while nothing moves (a pause, a run's end);
// input, or a timer for the next thing due, wakes it.
bool resting = false;
constexpr int audibleLook = 250;
std::string toldBar;

// The page follows the game's state and its sound switch (its controls,
// its status line) when told, and asks for no frames of its own.
// The status bar's texts, for the page's larger bar on small screens,
// told only when they change (not at all while the game rests).
void tellBar() {
    const std::string now = fd_bar_text();
    if (now == toldBar)
        return;
    toldBar = now;
    EM_ASM({
        if (Module['fdOnBar'])
            Module['fdOnBar']();
    });
}

void tellState() {
    tellBar();
    const int state =
        game ? static_cast<int>(game->getState()) * 2 + game->settings().isOn(Setting::Sound) : -1;
    if (state == toldState)
        return;
    toldState = state;
    EM_ASM({
        if (Module['fdOnState'])
            Module['fdOnState']();
    });
}

void wake() {
    if (!resting)
        return;
    resting = false;
    WebAudio::rest(false);
    emscripten_resume_main_loop();
}

void wakeWhenDue(void*) {
    wake();
}

void restIfQuiet() {
    const int quiet = game->quietFor();
    if (quiet == 0 || WebAudio::isStarting())
        return;
    resting = true;
    emscripten_pause_main_loop();
    // A sound still playing keeps the browser's audio on; one that ends by
    // itself (a panel's blip) is looked at again a few times a second, so
    // that the audio stops once it has.
    int wait = quiet;
    if (WebAudio::isEnding())
        wait = wait < 0 ? audibleLook : std::min(wait, audibleLook);
    if (!WebAudio::isAudible())
        WebAudio::rest(true);
    if (wait > 0)
        emscripten_async_call(wakeWhenDue, nullptr, wait);
}

void endGame() {
    game.reset();
    WebTestExports::follow(nullptr);
    WebWords::follow(nullptr);
}

bool startGame() {
    game = std::make_unique<MyProjectMain>();
    WebTestExports::follow(game.get());
    WebWords::follow(game.get());
    // The desktop's start-up, with the page's record; the pass rate is the
    // page's frames', the screen the page's own.
    return StartUp(*game).keepRecordAt(kRecord).start() == 0;
}

void onFrame() {
    if (!game)
        return;
    const double began = emscripten_get_now();
    if (!pacer.due(began, game->getPacer().rate()))
        return;
    WebTestExports::countPass();
    // What the desktop's audio thread does meanwhile: the sound's glides
    // move on by the time that has passed.
    if (lastFrame)
        WebAudio::advance(began - lastFrame);
    lastFrame = began;
    WebBench::beforePass(*game);
    game->runPass();
    WebBench::afterPass(*game);
    if (game->getExitCode() == -1) {
        tellState();
        restIfQuiet();
        return;
    }
    // Escape quits on the desktop; a page cannot close itself, so the game
    // ends as it would there (a record made mid-run is kept) and starts
    // again at the menu.
    game->shutDown();
    endGame();
    if (!startGame()) {
        endGame();
        emscripten_cancel_main_loop();
    }
    tellState();
}

} // namespace

int main() {
    DataFolder::use(kDataFolder);
    if (!startGame()) {
        std::fprintf(stderr, "fathomdrift: the game could not start\n");
        return 1;
    }
    WebEvents::onPush(wake);
    // The browser's frame rate; main returns and the loop goes on.
    emscripten_set_main_loop(onFrame, 0, 0);
    return 0;
}
