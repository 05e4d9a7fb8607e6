/*
 * Shows a short text on a translucent band, centred across the window. update measures the text
 * and places the box, and draw relies on that size, so update has to run after the text changes.
 * The band's surface is kept between draws.
 */
#include "PromptBanner.h"

#include "BaseEngine.h"
#include "GameConfig.h"

namespace {
constexpr int size = config::fontSize::label + 2;
constexpr int padX = 18;
constexpr int padY = 8;
constexpr Uint32 bandColour = 0x0B1E2A;
constexpr Uint32 edgeColour = 0xF2C14E;
constexpr Uint32 textColour = 0xFFFFFF;
} // namespace

void PromptBanner::update(int /*elapsed*/) {
    if (shown.empty()) {
        hideBox();
        return;
    }
    // A text 200 wide gives a band of 236, which starts at x 282 in a window 800 wide.
    const int w = textWidth(shown, size) + 2 * padX;
    const int h = textHeight(size) + 2 * padY;
    placeBox((engine->getWidth() - w) / 2, top, w, h);
}

void PromptBanner::draw() {
    if (shown.empty() || !hasBox())
        return;
    SDL_Surface* screen = engine->getScreen();
    // Rebuilt when the text or the size changes; if creating the surface failed, the empty pointer
    // makes the next draw try again.
    if (!backing || backed != shown || backing->w != drawWidth || backing->h != drawHeight) {
        backing.reset(SDL_CreateRGBSurface(SDL_SWSURFACE, drawWidth, drawHeight,
                                           screen->format->BitsPerPixel, screen->format->Rmask,
                                           screen->format->Gmask, screen->format->Bmask, 0));
        if (backing) {
            SDL_FillRect(backing.get(), nullptr, bandColour);
            SDL_SetAlpha(backing.get(), SDL_SRCALPHA, 200);
        }
        backed = shown;
    }
    if (backing) {
        // SDL takes just the position from this rectangle and writes the clipped result back, so
        // it must be a local copy.
        SDL_Rect at{static_cast<Sint16>(currentScreenX), static_cast<Sint16>(currentScreenY), 0, 0};
        SDL_BlitSurface(backing.get(), nullptr, screen, &at);
    }
    // A thin accent line under the band.
    engine->fillRectangle(currentScreenX, currentScreenY + drawHeight - 2,
                          currentScreenX + drawWidth - 1, currentScreenY + drawHeight - 1,
                          edgeColour);
    drawLabel(currentScreenX + padX, currentScreenY + padY, shown, size, textColour);
}
