#pragma once
#include <SDL.h>

#include <vector>

#include "ChangedRegion.h"

// The background copies asked for during the erase walk. They overlap a
// lot (the terrain bands, every mine's area down to the bottom right), so
// they are gathered and the union of their rectangles is copied once per
// pixel at the end; anything drawn meanwhile has them made first, so that
// copies and drawing keep their order.
class EraseBatch {
  public:
    void begin() {
        collecting = true;
        within = nullptr;
    }
    void end() { collecting = false; }
    bool gathering() const { return collecting; }
    bool empty() const { return pending.empty(); }
    // The kept rectangles so far, in the order they were added.
    size_t count() const { return pending.size(); }
    const SDL_Rect& kept(size_t i) const { return pending[i]; }
    // The next copy copies only what lies inside the region, which must
    // stay as it is until then.
    void keepOnly(const ChangedRegion& region);
    // Keeps the part of (x, y, w, h) that a blit from `background` to
    // `screen` would copy: inside the background and the screen's clip
    // rectangle, in the same coordinates.
    void add(const SDL_Surface* screen, const SDL_Surface* background, int x, int y, int w, int h);
    // Pixels x1 to x2 - 1 of row y, inside a kept rectangle, get `colour`
    // over the background's top byte instead of the background: what an
    // opaque copy of that colour right after the erase leaves. False (not
    // taken) when the surfaces are not both plain 32-bit ones.
    bool paint(const SDL_Surface* screen, const SDL_Surface* background, int y, int x1, int x2,
               Uint32 colour);
    // Copies the union of the kept rectangles from `background` to the same
    // place of `screen`, each pixel once, the painted spans painted, and
    // forgets them. The screen must not be locked.
    void copy(SDL_Surface* background, SDL_Surface* screen);

  private:
    // Copies a piece row by row, painting the painted spans.
    void copyPainting(SDL_Surface* background, SDL_Surface* screen, const SDL_Rect& piece);
    void sortPaintedByRow();

    struct Span {
        int y, x1, x2;
        Uint32 colour;
    };

    bool collecting = false;
    std::vector<SDL_Rect> pending;
    // Scratch, kept between walks so that no pass allocates.
    ChangedRegion covered;
    const ChangedRegion* within = nullptr;
    std::vector<Span> painted;
    // Scratch for sorting them.
    std::vector<Span> bySort;
    std::vector<size_t> rowStarts;
};
