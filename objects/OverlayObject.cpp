/*
 * Keeps the box of an overlay and the area to refresh when that box moves, resizes or vanishes,
 * and draws and measures text in the game font. placeBox works out the area and erase restores the
 * background there, so a derived class has to place its box before the erase that should clean up
 * after it.
 */
#include "OverlayObject.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "BaseEngine.h"
#include "DataFolder.h"
#include "Font.h"
#include "GameConfig.h"

namespace {
Font* gameFont(BaseEngine* engine, int pointSize) {
    return engine->getFonts().getFont(DataFolder::file(config::files::font).c_str(), pointSize);
}
} // namespace

OverlayObject::OverlayObject(BaseEngine* engine) : DisplayableObject(engine) {
    visible = true;
    currentScreenX = previousScreenX = 0;
    currentScreenY = previousScreenY = 0;
    drawWidth = drawHeight = 0;
    updateRect = {0, 0, 0, 0};
}

void OverlayObject::placeBox(int x, int y, int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    // The refreshed area: the old box and the new one together.
    int left = x, top = y, right = x + w, bottom = y + h;
    if (last.w > 0 && last.h > 0) {
        // A vanishing box refreshes its old place alone; joined with the 0, 0 of hideBox, the area
        // would stretch to the window's corner.
        if (w == 0 || h == 0) {
            left = last.x, top = last.y, right = last.x + last.w, bottom = last.y + last.h;
        } else {
            // From x 100, width 80 to x 120, width 100: left is 100 and right 220, so 120 pixels
            // are refreshed.
            left = std::min(left, static_cast<int>(last.x));
            top = std::min(top, static_cast<int>(last.y));
            right = std::max(right, last.x + last.w);
            bottom = std::max(bottom, last.y + last.h);
        }
    }
    updateRect = {left, top, right - left, bottom - top};
    currentScreenX = previousScreenX = x;
    currentScreenY = previousScreenY = y;
    drawWidth = w;
    drawHeight = h;
    // After hiding, this is empty, so a second hideBox leaves erase nothing to do.
    last = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
            static_cast<Uint16>(h)};
}

void OverlayObject::erase() {
    if (updateRect.width > 0 && updateRect.height > 0)
        engine->copyBackgroundRect(updateRect.x, updateRect.y, updateRect.width, updateRect.height);
}

void OverlayObject::drawLabel(int x, int y, const std::string& text, int pointSize, Uint32 colour) {
    if (!text.empty())
        engine->drawText(x, y, text.c_str(), colour, gameFont(engine, pointSize));
}

int OverlayObject::textWidth(const std::string& text, int pointSize) {
    Font* font = gameFont(engine, pointSize);
    int w = 0, h = 0;
    if (!font || !font->handle || TTF_SizeText(font->handle, text.c_str(), &w, &h) != 0)
        return 0;
    return w;
}

int OverlayObject::textHeight(int pointSize) {
    // Measured on a line (the page's font library has no height query).
    Font* font = gameFont(engine, pointSize);
    int w = 0, h = 0;
    // Without a usable font the height is estimated: size 15 gives 15 + 5 = 20.
    if (!font || !font->handle || TTF_SizeText(font->handle, "Ag", &w, &h) != 0)
        return pointSize + pointSize / 3;
    return h;
}
