#pragma once
#include <SDL.h>

#include <vector>

#include "CoverageMask.h"

class EngineDrawing;

// drawPolygon's ear clipping: cuts off one clockwise ear at a time, has the
// engine fill it, and rescans from the first vertex after each ear. The
// scan meets the same corners again and again, so what it learns about a
// corner is kept for the call; the ears are gathered in a coverage mask
// and written row by row at the end. The same fill can also be made over
// several calls (begin, cut, writeRows), so that a large polygon drawn
// ahead of need costs no single frame much.
class EarClipper {
  public:
    // Fills the polygon of count (at least 3) vertices on target. The
    // vertices are copied into the clipper's own working arrays, from which
    // the ears' tips are removed.
    void fill(EngineDrawing& drawing, int count, const double* xs, const double* ys, Uint32 colour,
              SDL_Surface* target);
    // fill in parts: begin copies the polygon, cut cuts off up to `ears` ears (all when
    // negative) and tells whether the scan has ended, writeRows then writes
    // up to `bands` bands of 64 gathered rows and tells whether all are
    // written. Nothing may draw on target in between but these calls.
    void begin(int count, const double* xs, const double* ys, Uint32 colour, SDL_Surface* target);
    bool cut(EngineDrawing& drawing, int ears);
    bool writeRows(int bands);
    // The mask gathering the ears of the clipper cutting now on target,
    // else none.
    static CoverageMask* maskFor(const SDL_Surface* target) {
        return cutting && cutting->coverage.active() && cutting->coverage.target() == target
                   ? &cutting->coverage
                   : nullptr;
    }

  private:
    // What the scan learnt about the corner at a vertex, valid while the
    // next two vertices are still q and r (all by id).
    struct Corner {
        int q = -1, r = -1;
        bool turns = false;
        int inside = -1;
    };

    void beginMask(SDL_Surface* target);
    void prepare();
    // The turn test of the corner at place i with the places b and c after it.
    bool turns(int i, int b, int c);
    // Whether some other vertex lies inside the triangle of the places i, b
    // and c, which then is no ear.
    bool holdsVertex(int i, int b, int c);
    int findInside(int i, int b, int c);
    double direction(int from, int to);
    bool beyondEdge(int from, int to, int v);
    // Takes the vertex at place b out of the arrays; one vertex fewer.
    void removeVertex(int b);
    // Where the scan goes on after the ear at i with tip b was cut off.
    int restartAfterEar(int i, int b, int removed) const;

    // The clipper whose ears the engine is filling (one thread draws).
    static EarClipper* cutting;

    // The polygon of the current call: its arrays, its vertex count now
    // and at the start, its colour and target, where the scan stands and
    // whether it has ended.
    Uint32 colour = 0;
    SDL_Surface* target = nullptr;
    int scanAt = 0;
    bool scanned = true;
    // Working copies of the vertices; their capacity is kept between calls.
    std::vector<double> xs;
    std::vector<double> ys;
    int count = 0;
    int initialCount = 0;
    // Directions between vertices by the ids' pair, kept for polygons up
    // to a size; a stamp tells this call's entries from old ones.
    bool cached = false;
    std::vector<double> directions;
    std::vector<unsigned> directionStamps;
    unsigned stamp = 0;
    // A vertex's id is its place in the caller's list.
    std::vector<int> ids;
    std::vector<Corner> corners;
    std::vector<char> present;
    std::vector<unsigned char> marks;
    CoverageMask coverage;
};
