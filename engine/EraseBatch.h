#pragma once
#include <SDL.h>

#include <vector>

// The background copies asked for during the erase walk. They overlap a
// lot (the terrain bands, every mine's area down to the bottom right), so
// they are gathered and the union of their rectangles is copied once per
// pixel at the end; anything drawn meanwhile has them made first, so that
// copies and drawing keep their order.
class EraseBatch {
  public:
    void begin() { collecting = true; }
    void end() { collecting = false; }
    bool gathering() const { return collecting; }
    bool empty() const { return pending.empty(); }
    // Keeps the part of (x, y, w, h) that a blit from `background` to
    // `screen` would copy: inside the background and the screen's clip
    // rectangle, in the same coordinates.
    void add(const SDL_Surface* screen, const SDL_Surface* background, int x, int y, int w, int h);
    // Copies the union of the kept rectangles from `background` to the same
    // place of `screen`, each pixel once, and forgets them. The screen must
    // not be locked.
    void copy(SDL_Surface* background, SDL_Surface* screen);

  private:
    // The columns of the band between rows top and bottom that some kept
    // rectangle covers, merged into spans (the rectangles sorted by x).
    void gatherBand(int top, int bottom);
    // Whether the band's spans continue the open pieces exactly.
    bool continuesOpenPieces(int top) const;

    bool collecting = false;
    std::vector<SDL_Rect> pending;
    // Scratch, kept between walks so that no pass allocates.
    std::vector<int> edges;
    std::vector<SDL_Rect> bandSpans;
    std::vector<SDL_Rect> openPieces;
};
