/*
 * Gives game objects their placing, their drift with the near sea floor and their collision tests.
 * The touch handlers here do nothing and answer false. Contact can be tested in two ways:
 * boundsOverlap compares update rectangles, while pixelsCollide looks for a spot where both
 * surfaces have a pixel that is not fully transparent.
 */
#include "GameObject.h"

#include <algorithm>

#include "GameConfig.h"

int GameObject::getX() const {
    return static_cast<int>(x);
}

int GameObject::getY() const {
    return static_cast<int>(y);
}

bool GameObject::touchedBySubmarine(IRunEffects&) {
    return false;
}

bool GameObject::touchedByTorpedo(Torpedo&, IRunEffects&) {
    return false;
}

int GameObject::centreX() const {
    return drawWidth / 2 + drawOffsetX + currentScreenX;
}

int GameObject::centreY() const {
    return drawHeight / 2 + drawOffsetY + currentScreenY;
}

bool boundsOverlap(const DisplayableObject& a, const DisplayableObject& b) {
    SDL_Rect ra;
    SDL_Rect rb;
    a.getUpdateRect(&ra);
    b.getUpdateRect(&rb);
    const int aRight = ra.x + ra.w;
    const int aBottom = ra.y + ra.h;
    const int bRight = rb.x + rb.w;
    const int bBottom = rb.y + rb.h;
    // Edges that only touch count as overlapping.
    return ra.x <= bRight && aRight >= rb.x && ra.y <= bBottom && aBottom >= rb.y;
}

bool pixelsCollide(int step, const SDL_Surface* surfaceA, const SDL_Surface* surfaceB, int ax,
                   int ay, int bx, int by) {
    // Checked here as well because the widths are read from the surfaces in the call below.
    if (!surfaceA || !surfaceB)
        return false;
    return pixelsCollide(step, surfaceA, surfaceB, ax, ay, surfaceA->w, bx, by, surfaceB->w);
}

bool pixelsCollide(int step, const SDL_Surface* surfaceA, const SDL_Surface* surfaceB, int ax,
                   int ay, int widthA, int bx, int by, int widthB) {
    // A terrain layer that lost its chunk surfaces has nothing to touch.
    if (!surfaceA || !surfaceB)
        return false;
    // A width wider than its surface would read past the pixel memory.
    const int wA = std::min(widthA, surfaceA->w);
    const int wB = std::min(widthB, surfaceB->w);
    const int hA = surfaceA->h;
    const int hB = surfaceB->h;

    // The shared rectangle in screen coordinates: spans 100 to 150 and 130 to 190 leave columns
    // 130 to 149.
    const int left = std::max(ax, bx);
    const int right = std::min(ax + wA, bx + wB);
    const int top = std::max(ay, by);
    const int bottom = std::min(ay + hA, by + hB);
    // Only the width needs this early exit; with no shared rows the inner loop never runs and the
    // answer is false anyway.
    if (left >= right)
        return false;
    // A step of zero would keep the loops from advancing.
    if (step < 1)
        step = 1;

    // Pixels are read as 32-bit values with alpha in the top byte, so both surfaces must have that
    // layout.
    const Uint32* pixelsA = static_cast<const Uint32*>(surfaceA->pixels);
    const Uint32* pixelsB = static_cast<const Uint32*>(surfaceB->pixels);
    for (int c = left; c < right; c += step) {
        for (int r = top; r < bottom; r += step) {
            // The pitch is in bytes, so dividing by 4 gives a pixel index: row 3 at a pitch of 400
            // starts at pixel 300.
            const unsigned rowA = static_cast<unsigned>((r - ay) * surfaceA->pitch) / 4;
            if ((pixelsA[rowA + (c - ax)] & 0xFF000000u) == 0)
                continue;
            const unsigned rowB = static_cast<unsigned>((r - by) * surfaceB->pitch) / 4;
            // Any alpha above zero counts as solid. With a step of 2, a contact lying only on
            // skipped columns or rows goes unnoticed.
            if ((pixelsB[rowB + (c - bx)] & 0xFF000000u) != 0)
                return true;
        }
    }
    return false;
}

void GameObject::placeAt(ObjectKind itemKind, int startX, int startY) {
    kind = itemKind;
    // Previous and current positions start equal, so an object placed anew carries no trace of
    // where it was.
    currentScreenX = previousScreenX = startX;
    currentScreenY = previousScreenY = startY;
    drawOffsetX = drawOffsetY = 0;
    x = startX;
    y = startY;
}

void GameObject::driftLeft(int elapsed) {
    // Saved before moveWithFloor overwrites it; moveWithFloor alone neither saves the old position
    // nor marks the redraw area.
    previousScreenX = currentScreenX;
    moveWithFloor(elapsed);
    markRedrawArea();
}

void GameObject::moveWithFloor(int elapsed) {
    // A 10 ms pass moves 0.7 pixels. The fraction stays in x and only the screen position is cut
    // to whole pixels, so short passes still add up.
    x -= elapsed * config::speed::itemDrift / 1000.0;
    currentScreenX = static_cast<int>(x);
}
