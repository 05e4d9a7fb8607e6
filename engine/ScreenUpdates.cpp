#include "ScreenUpdates.h"

#include <algorithm>

#include "DisplayableObject.h"
#include "EraseBatch.h"
#include "ObjectList.h"
#include "ScreenUnlock.h"
#include "SdlClip.h"

ScreenUpdates::ScreenUpdates(int maxObjects, EngineWindow& window, ObjectList& list)
    : window(window), list(list), updateRectCapacity(maxObjects + 2), updateRects(maxObjects + 2),
      erases(std::make_unique<EraseBatch>()), changes(std::make_unique<ChangedRegion>()) {}

ScreenUpdates::~ScreenUpdates() = default;

bool ScreenUpdates::takeRedraw() {
    if (!redrawNeeded)
        return false;
    redrawNeeded = false;
    return true;
}

bool ScreenUpdates::takeWholeRedraw() {
    if (!wholeRedrawNeeded)
        return false;
    wholeRedrawNeeded = false;
    changes->setWhole();
    return true;
}

void ScreenUpdates::present() {
    if (!changes->whole()) {
        // Only the changed parts differ from what the window shows.
        changedParts.assign(changes->pieces().begin(), changes->pieces().end());
        window.update(static_cast<int>(changedParts.size()), changedParts.data());
    } else if (updateRectCount < updateRectCapacity) {
        window.update(updateRectCount, updateRects.data());
    } else {
        window.updateWhole();
    }
    updateRectCount = 0;
    changes->setWhole();
}

void ScreenUpdates::drawWalk() {
    list.beginWalk();
    // Until the walk ends whole, the next pass cannot count on this one.
    drawnList.clear();
    const bool boxed = !changes->whole() && drawBoxes.size() == list.size();
    for (size_t i = 0; i < list.size(); ++i) {
        if (boxed && !saidChanges[i])
            drawBoxed(*list[i], drawBoxes[i]);
        else
            list[i]->draw();
    }
    // A list changed meanwhile is not the one drawn.
    if (!list.changedInWalk()) {
        drawnList = list.items();
        drawnListVersion = list.version();
    }
    list.endWalk();
}

void ScreenUpdates::eraseWalk() {
    list.beginWalk();
    if (list.empty()) {
        list.endWalk();
        return;
    }
    // The erased areas overlap a lot (the terrain bands, every mine's area
    // down to the bottom), so each pixel is copied once, at the end.
    erases->begin();
    erasedFrom.clear();
    const unsigned flushesBefore = eraseFlushes;
    size_t erased = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        erasedFrom.push_back(erases->count());
        list[i]->erase();
        ++erased;
    }
    erasedFrom.push_back(erases->count());
    erases->end();
    // A change asked for meanwhile makes this pass a whole one.
    list.endWalk();
    // Rectangles copied during the walk can no longer be told apart.
    findChanges(eraseFlushes == flushesBefore ? erased : 0);
    erases->keepOnly(*changes);
    flushErases();
}

// Each object either says where it changed or counts as changed wherever
// it was erased, updates or is drawn. Everything counts as changed unless
// some object said, and the list is the one the last pass drew whole.
void ScreenUpdates::findChanges(size_t erased) {
    changes->setWhole();
    const std::vector<DisplayableObject*>& objects = list.items();
    if (!onlyChanges || !inChangesPass || list.changedInWalk() || erased != objects.size() ||
        objects.empty() || drawnListVersion != list.version() || drawnList != objects)
        return;
    const int width = window.getWidth(), height = window.getHeight();
    changes->startEmpty();
    // An empty box for those that say where they changed: they keep to the
    // changed parts themselves.
    drawBoxes.assign(objects.size(), SDL_Rect{0, 0, 0, 0});
    saidChanges.assign(objects.size(), false);
    bool anySaid = false;
    for (size_t i = 0; i < objects.size(); ++i) {
        DisplayableObject* object = objects[i];
        if (object->reportChanges(*changes)) {
            anySaid = true;
            saidChanges[i] = true;
            continue;
        }
        // Everything it erased, updates, was or is drawn over, as one box
        // that its drawing is then kept to: what it draws beyond its areas
        // (hidden under later objects when all is drawn) stays out.
        int x1 = width, y1 = height, x2 = 0, y2 = 0;
        auto grow = [&](int x, int y, int w, int h) {
            x = std::max(x, 0);
            y = std::max(y, 0);
            const int right = std::min(x + w, width), bottom = std::min(y + h, height);
            if (right <= x || bottom <= y)
                return;
            x1 = std::min(x1, x);
            y1 = std::min(y1, y);
            x2 = std::max(x2, right);
            y2 = std::max(y2, bottom);
        };
        for (size_t k = erasedFrom[i]; k < erasedFrom[i + 1]; ++k) {
            const SDL_Rect& e = erases->kept(k);
            grow(e.x, e.y, e.w, e.h);
        }
        SDL_Rect r;
        object->getUpdateRect(&r);
        grow(r.x, r.y, r.w, r.h);
        grow(object->previousScreenX + object->drawOffsetX,
             object->previousScreenY + object->drawOffsetY, object->drawWidth, object->drawHeight);
        grow(object->currentScreenX + object->drawOffsetX,
             object->currentScreenY + object->drawOffsetY, object->drawWidth, object->drawHeight);
        SDL_Rect& box = drawBoxes[i];
        if (x2 > x1 && y2 > y1)
            box = {static_cast<Sint16>(x1), static_cast<Sint16>(y1), static_cast<Uint16>(x2 - x1),
                   static_cast<Uint16>(y2 - y1)};
        changes->add(box);
    }
    if (!anySaid) {
        changes->setWhole();
        return;
    }
    changes->build(width, height);
}

void ScreenUpdates::drawBoxed(DisplayableObject& object, const SDL_Rect& box) {
    if (window.getScreen())
        drawClippedTo(box, [&] { object.draw(); });
    else
        object.draw();
}

void ScreenUpdates::storeRects() {
    for (DisplayableObject* object : list.items())
        object->getUpdateRect(nextUpdateRect());
}

SDL_Rect* ScreenUpdates::nextUpdateRect() {
    if (updateRectCount < updateRectCapacity - 1)
        return &updateRects[updateRectCount++];
    updateRectCount = updateRectCapacity;
    return &updateRects[0];
}

void ScreenUpdates::copyBackgroundRect(int x, int y, int w, int h) {
    SDL_Surface* screen = window.getScreen();
    SDL_Surface* background = window.getBackground();
    if (erases->gathering() && screen && background) {
        erases->add(screen, background, x, y, w, h);
        return;
    }
    flushErases();
    ScreenUnlock unlocked(screen, window.locked());
    SDL_Rect source = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                       static_cast<Uint16>(h)};
    SDL_Rect destination = source;
    SDL_BlitSurface(background, &source, screen, &destination);
}

bool ScreenUpdates::eraseWithLayer(SDL_Surface* source, const OpaqueRuns& runs,
                                   const SDL_Rect* sourceRect, const SDL_Rect* at) {
    SDL_Surface* screen = window.getScreen();
    SDL_Surface* background = window.getBackground();
    if (!screen || !background || !source)
        return false;
    // Narrowed as the blit would narrow it.
    SDL_Rect piece = sourceRect ? *sourceRect : SDL_Rect{};
    SDL_Rect d = at ? *at : SDL_Rect{};
    int sx, sy, w, h;
    if (!SdlClip::blitArea(source, sourceRect ? &piece : nullptr, screen, &d, sx, sy, w, h))
        return erases->paint(screen, background, runs, 0, 0, 0, 0, 0, 0);
    return erases->paint(screen, background, runs, sx, sy, d.x, d.y, w, h);
}

void ScreenUpdates::flushErases() {
    if (erases->empty())
        return;
    ++eraseFlushes;
    ScreenUnlock unlocked(window.getScreen(), window.locked());
    erases->copy(window.getBackground(), window.getScreen());
}
