#pragma once
#include <SDL.h>

#include <vector>

// The parts of the screen that a pass must draw anew, as disjoint
// rectangles. Outside them the screen already holds what the pass would
// draw, so the erase, the drawing and the window update can leave them be.
// Whole (the default) means everything: a pass as it always was.
class ChangedRegion {
  public:
    // Everything counts as changed.
    void setWhole();
    // Nothing has changed yet; add() makes it grow.
    void startEmpty();
    bool whole() const { return isWhole; }
    // Adds an area (any size, any place); ignored while whole.
    void add(int x, int y, int w, int h);
    void add(const SDL_Rect& r) { add(r.x, r.y, r.w, r.h); }
    // Makes the added areas, cut to width x height, into disjoint pieces.
    void build(int width, int height);
    // The pieces after build (none while whole), by their top edge.
    const std::vector<SDL_Rect>& pieces() const { return built; }
    // The pieces' parts inside r, in order, each once; r itself when whole.
    template <class F> void forEachIn(const SDL_Rect& r, F&& f) const;

  private:
    bool isWhole = true;
    std::vector<SDL_Rect> added;
    std::vector<SDL_Rect> built;
    // Scratch for build.
    std::vector<int> edges;
    std::vector<SDL_Rect> band;
    std::vector<size_t> open, nextOpen;
};

template <class F> void ChangedRegion::forEachIn(const SDL_Rect& r, F&& f) const {
    if (isWhole) {
        f(r);
        return;
    }
    const int rx2 = r.x + r.w, ry2 = r.y + r.h;
    for (const SDL_Rect& p : built) {
        // The pieces go by their top edge.
        if (p.y >= ry2)
            break;
        const int x1 = p.x > r.x ? p.x : r.x;
        const int y1 = p.y > r.y ? p.y : r.y;
        const int x2 = p.x + p.w < rx2 ? p.x + p.w : rx2;
        const int y2 = p.y + p.h < ry2 ? p.y + p.h : ry2;
        if (x2 > x1 && y2 > y1)
            f(SDL_Rect{static_cast<Sint16>(x1), static_cast<Sint16>(y1),
                       static_cast<Uint16>(x2 - x1), static_cast<Uint16>(y2 - y1)});
    }
}
