/*
 * Times passes of the game's loop and keeps the durations for the page to query. beforePass notes
 * the state and the clock, and afterPass depends on those notes, so the two must be called in that
 * order around each pass. Durations collect in two separate sets, one for passes and one for
 * copies, until the page resets both.
 */
#include "WebBench.h"

#include <SDL.h>
#include <emscripten.h>

#include "MyProjectMain.h"
#include "WebPassTimes.h"

namespace {

WebPassTimes passTimes;
WebPassTimes copyTimes;
SDL_Surface* copyTarget = nullptr;
bool wasPlaying = false;
double passBegan = 0;

void timeBaselineCopy(const MyProjectMain& game) {
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!game.getBackground() || !screen)
        return;
    // Kept between passes and remade only when the screen's size changes, so allocation stays
    // outside the timed stretch.
    if (!copyTarget || copyTarget->w != screen->w || copyTarget->h != screen->h) {
        if (copyTarget)
            SDL_FreeSurface(copyTarget);
        const SDL_PixelFormat* f = screen->format;
        copyTarget = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, 32, f->Rmask,
                                          f->Gmask, f->Bmask, f->Amask);
        // The pointer is null here, so the next playing pass tries again.
        if (!copyTarget)
            return;
    }
    SDL_Rect whole = {0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(screen->h)};
    SDL_Rect at = whole;
    const double began = emscripten_get_now();
    SDL_BlitSurface(game.getBackground(), &whole, copyTarget, &at);
    copyTimes.add(emscripten_get_now() - began);
}

} // namespace

void WebBench::beforePass(const MyProjectMain& game) {
    wasPlaying = game.getState() == GameState::Playing;
    passBegan = emscripten_get_now();
}

void WebBench::afterPass(const MyProjectMain& game) {
    const double took = emscripten_get_now() - passBegan;
    // A pass that enters or leaves play is not counted.
    if (wasPlaying && game.getState() == GameState::Playing) {
        passTimes.add(took);
        timeBaselineCopy(game);
    }
}

extern "C" {

// Playing passes in milliseconds since the last reset: count, median, 99th
// percentile, longest; for the page's performance figures.
EMSCRIPTEN_KEEPALIVE double fd_pass_figure(int which) {
    return passTimes.figure(which);
}

// The same of the whole-background copies timed after them.
EMSCRIPTEN_KEEPALIVE double fd_copy_figure(int which) {
    return copyTimes.figure(which);
}

EMSCRIPTEN_KEEPALIVE void fd_pass_reset() {
    passTimes.reset();
    copyTimes.reset();
}

} // extern "C"
