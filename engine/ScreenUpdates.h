#pragma once
#include <SDL.h>

#include <memory>
#include <vector>

#include "ChangedRegion.h"
#include "EngineWindow.h"

class DisplayableObject;
class EraseBatch;
class ObjectList;
class OpaqueRuns;

// The redraw bookkeeping: whether a pass redraws and how much, the erase and
// draw walks over the object list, what a changes-only pass draws anew, and
// the rectangles handed to the window.
class ScreenUpdates {
  public:
    ScreenUpdates(int maxObjects, EngineWindow& window, ObjectList& list);
    ~ScreenUpdates();
    ScreenUpdates(const ScreenUpdates&) = delete;
    ScreenUpdates& operator=(const ScreenUpdates&) = delete;

    void request(bool whole) {
        redrawNeeded = true;
        if (whole)
            wholeRedrawNeeded = true;
    }
    // Takes this pass's request: false when there is none.
    bool takeRedraw();
    // Takes the whole-screen request; the pass then counts as changed everywhere.
    bool takeWholeRedraw();

    void setOnlyChanges(bool on) { onlyChanges = on; }
    const ChangedRegion& changedRegion() const { return *changes; }
    // A changes-only pass draws between these two.
    void beginChangesPass() { inChangesPass = true; }
    void endChangesPass() { inChangesPass = false; }
    // The window update that ends a changes-only pass.
    void present();

    // The walks and their bookkeeping.
    void eraseWalk();
    void drawWalk();
    void storeRects();
    SDL_Rect* nextUpdateRect();
    void copyBackgroundRect(int x, int y, int w, int h);
    bool eraseWithLayer(SDL_Surface* source, const OpaqueRuns& runs, const SDL_Rect* sourceRect,
                        const SDL_Rect* at);
    // Copies gathered over the erase walk are made now; anything drawn
    // meanwhile goes first.
    void flushErases();

    template <class F> void drawInChangedParts(const SDL_Rect& area, F&& draw);

  private:
    friend class EngineProbe;

    // Each object says where it changed or counts as changed where it was,
    // is, erased or updates.
    void findChanges(size_t erased);
    void drawBoxed(DisplayableObject& object, const SDL_Rect& box);
    // Runs draw with the screen's clip narrowed to area, then restores it.
    template <class F> void drawClippedTo(const SDL_Rect& area, F&& draw);

    EngineWindow& window;
    ObjectList& list;
    bool redrawNeeded = true;
    bool wholeRedrawNeeded = true;
    int updateRectCapacity;
    std::vector<SDL_Rect> updateRects;
    int updateRectCount = 0;
    std::unique_ptr<EraseBatch> erases;
    // What a changes-only pass draws anew, found after its erase walk.
    std::unique_ptr<ChangedRegion> changes;
    bool onlyChanges = true;
    bool inChangesPass = false;
    // The list's version and contents last drawn whole.
    unsigned drawnListVersion = ~0u;
    std::vector<DisplayableObject*> drawnList;
    // Where each object's erase rectangles begin in the batch; flushes of it.
    std::vector<size_t> erasedFrom;
    unsigned eraseFlushes = 0;
    // Per listed object in a pass that redraws only what changed: whether
    // it said where it changed, else the box its drawing is kept to.
    std::vector<bool> saidChanges;
    std::vector<SDL_Rect> drawBoxes;
    // The changed parts handed to the window update (kept: no pass allocates).
    std::vector<SDL_Rect> changedParts;
};

template <class F> void ScreenUpdates::drawClippedTo(const SDL_Rect& area, F&& draw) {
    SDL_Surface* screen = window.getScreen();
    // Inside the clip the screen has: none of it when they do not meet.
    const SDL_Rect clip = screen->clip_rect;
    const int x1 = area.x > clip.x ? area.x : clip.x, y1 = area.y > clip.y ? area.y : clip.y;
    const int x2 = area.x + area.w < clip.x + clip.w ? area.x + area.w : clip.x + clip.w;
    const int y2 = area.y + area.h < clip.y + clip.h ? area.y + area.h : clip.y + clip.h;
    SDL_Rect within = {static_cast<Sint16>(x1), static_cast<Sint16>(y1),
                       static_cast<Uint16>(x2 > x1 ? x2 - x1 : 0),
                       static_cast<Uint16>(y2 > y1 ? y2 - y1 : 0)};
    SDL_SetClipRect(screen, &within);
    draw();
    SDL_Rect restored = clip;
    SDL_SetClipRect(screen, &restored);
}

template <class F> void ScreenUpdates::drawInChangedParts(const SDL_Rect& area, F&& draw) {
    if (changes->whole() || !window.getScreen()) {
        draw();
        return;
    }
    changes->forEachIn(area, [&](const SDL_Rect& part) { drawClippedTo(part, draw); });
}
