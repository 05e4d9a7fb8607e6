#pragma once
#include <SDL.h>

#include <vector>

#include "ChangedRegion.h"
#include "OpaqueRuns.h"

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
    // A layer over the erase, inside the kept rectangles: the w x h pixels
    // of the surface whose opaque runs are `runs` (every other pixel of it
    // clear), from (sx, sy), at (x, y) of the screen, land as an opaque
    // copy right after the erase would leave them: each run's colour over
    // the background's top byte, the background elsewhere. A later layer
    // goes over an earlier one. The area must lie inside both the source
    // and the screen. False (not taken) when the screen and background are
    // not plain 32-bit ones of one layout.
    bool paint(const SDL_Surface* screen, const SDL_Surface* background, const OpaqueRuns& runs,
               int sx, int sy, int x, int y, int w, int h);
    // Copies the union of the kept rectangles from `background` to the same
    // place of `screen`, each pixel once, the layers laid over, and forgets
    // them. The screen must not be locked.
    void copy(SDL_Surface* background, SDL_Surface* screen);

  private:
    // Copies a piece row by row, laying the layers over each row.
    void copyLayered(SDL_Surface* background, SDL_Surface* screen, const SDL_Rect& piece);

    struct Layer {
        const OpaqueRuns* runs;
        int sx, sy, x, y, w, h;
    };

    bool collecting = false;
    std::vector<SDL_Rect> pending;
    // Scratch, kept between walks so that no pass allocates.
    ChangedRegion covered;
    const ChangedRegion* within = nullptr;
    std::vector<Layer> layers;
};
