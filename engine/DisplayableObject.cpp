#include "DisplayableObject.h"

#include <algorithm>

#include "BaseEngine.h"

// Until the first markRedrawArea there is nothing to refresh: an empty
// rectangle at the initial position.
DisplayableObject::DisplayableObject(BaseEngine* engine)
    : updateRect{-1, -1, 0, 0}, engine(engine) {}

DisplayableObject::~DisplayableObject() {}

void DisplayableObject::draw() {
    SDL_Surface* s = engine->getScreen();
    if (s) {
        int rowLength = s->pitch / 4;
        Uint32* pixels = static_cast<Uint32*>(s->pixels);
        int left = currentScreenX + drawOffsetX;
        int top = currentScreenY + drawOffsetY;
        for (int x = left; x < left + drawWidth; ++x) {
            if (x < 0 || x >= rowLength)
                continue;
            for (int y = top; y < top + drawHeight; ++y) {
                if (y < 0 || y >= s->h)
                    continue;
                pixels[y * rowLength + x] = 0xFF00FF;
            }
        }
    }
    markRedrawArea();
}

// By the time erase runs, update has already moved the previous position to
// the new place, so a move of more than the one spare pixel would leave a
// stale strip behind. The marked area still covers where the object was
// drawn, so that is restored too.
void DisplayableObject::erase() {
    int left = previousScreenX + drawOffsetX;
    int top = previousScreenY + drawOffsetY;
    int right = left + drawWidth;
    int bottom = top + drawHeight;
    if (updateRect.width > 0 && updateRect.height > 0) {
        left = std::min(left, updateRect.x);
        top = std::min(top, updateRect.y);
        right = std::max(right, updateRect.x + updateRect.width);
        bottom = std::max(bottom, updateRect.y + updateRect.height);
    }
    engine->copyBackgroundRect(left, top, right - left, bottom - top);
}

void DisplayableObject::getUpdateRect(SDL_Rect* out) const {
    out->x = static_cast<Sint16>(updateRect.x);
    out->y = static_cast<Sint16>(updateRect.y);
    out->w = static_cast<Uint16>(updateRect.width);
    out->h = static_cast<Uint16>(updateRect.height);
}

void DisplayableObject::update(int) {}

bool DisplayableObject::reportChanges(ChangedRegion&) {
    return false;
}

void DisplayableObject::markRedrawArea() {
    int left = std::min(previousScreenX, currentScreenX) + drawOffsetX;
    int right = std::max(previousScreenX, currentScreenX) + drawOffsetX + drawWidth;
    int top = std::min(previousScreenY, currentScreenY) + drawOffsetY;
    int bottom = std::max(previousScreenY, currentScreenY) + drawOffsetY + drawHeight;
    updateRect.x = left;
    updateRect.y = top;
    updateRect.width = right - left;
    updateRect.height = bottom - top;
    previousScreenX = currentScreenX;
    previousScreenY = currentScreenY;
}
