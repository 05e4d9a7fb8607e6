/*
 * Plays the explosion strip over a crash, timed by ticks handed in from outside. start fixes the
 * centre and the tick the burst counts from; advanceTo then sets the tick that both update and
 * draw read, so it has to come before them. update chooses the box to redraw, and draw paints only
 * while there is a box and the burst still runs.
 */
#include "CrashBurst.h"

#include <algorithm>

#include "BaseEngine.h"
#include "GameConfig.h"
#include "NavalMine.h"

namespace {
using config::mine::explosionFrameSize;
using config::mine::explosionFrameTime;
// Reduced motion shows one frame, the burst at its fullest.
constexpr int stillFrame = 8;
constexpr Uint32 flashColour = 0xFFF4D8;
} // namespace

void CrashBurst::start(int centreX, int centreY, int now, bool reducedMotion) {
    started = true;
    still = reducedMotion;
    startedAt = tick = now;
    cx = centreX;
    cy = centreY;
}

void CrashBurst::stop() {
    started = false;
}

bool CrashBurst::isBursting(int now) const {
    return started && now - startedAt < durationMs;
}

bool CrashBurst::isFlashing(int now) const {
    return started && !still && now - startedAt < flashMs;
}

int CrashBurst::frameAt(int now) const {
    // At least one frame, so the upper bounds below never drop under 0.
    const int frames = std::max(NavalMine::explosionImage.width() / explosionFrameSize, 1);
    if (still)
        return std::min(stillFrame, frames - 1);
    // At 25 ms a frame, 210 ms in gives frame 8; past the strip's end the last frame holds.
    return std::clamp((now - startedAt) / explosionFrameTime, 0, frames - 1);
}

void CrashBurst::update(int /*elapsed*/) {
    // The flash covers the whole window, so the box must too; afterwards it shrinks to one frame
    // around the centre.
    if (isFlashing(tick))
        placeBox(0, 0, engine->getWidth(), engine->getHeight());
    else if (isBursting(tick))
        placeBox(cx - explosionFrameSize / 2, cy - explosionFrameSize / 2, explosionFrameSize,
                 explosionFrameSize);
    else
        hideBox();
}

void CrashBurst::draw() {
    if (!hasBox() || !isBursting(tick))
        return;
    SDL_Surface* screen = engine->getScreen();
    if (isFlashing(tick)) {
        // A translucent flash over the whole scene, fading as it goes.
        SDL_Surface* flash = SDL_CreateRGBSurface(
            SDL_SWSURFACE, screen->w, screen->h, screen->format->BitsPerPixel,
            screen->format->Rmask, screen->format->Gmask, screen->format->Bmask, 0);
        if (flash) {
            SDL_FillRect(flash, nullptr, flashColour);
            // While flashing, left falls from 140 to 1 and alpha from 140 to 30; at 70 ms it is 30
            // + 110 * 70 / 140 = 85.
            const int left = flashMs - (tick - startedAt);
            SDL_SetAlpha(flash, SDL_SRCALPHA, static_cast<Uint8>(30 + 110 * left / flashMs));
            SDL_BlitSurface(flash, nullptr, screen, nullptr);
            SDL_FreeSurface(flash);
        }
    }
    NavalMine::explosionImage.blitTo(screen, frameAt(tick) * explosionFrameSize, 0,
                                     cx - explosionFrameSize / 2, cy - explosionFrameSize / 2,
                                     explosionFrameSize, explosionFrameSize);
}
