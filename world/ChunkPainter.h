#pragma once
#include <SDL.h>

#include <vector>

#include "EarClipper.h"

class BaseEngine;

// Paints a new sea-floor chunk into its surface a step at a time: clears
// the surface when it held an old chunk, then fills the chunk's two
// polygons with the engine's own ear clipping, the same columns in the same
// order as drawing them at once, so the pixels come out the same. A
// regeneration's pixel work is so spread over the passes before the chunk
// comes into view; nothing else may draw on the surface meanwhile.
class ChunkPainter {
  public:
    // Starts over on surface: the polygon of (xs, ys) in colour, then the
    // same with ys from index 1 to count - 2 moved down by shadeDepth in
    // bodyColour. The lists are copied.
    void start(SDL_Surface* surface, bool clearFirst, const std::vector<double>& xs,
               const double* ys, Uint32 colour, Uint32 bodyColour, double shadeDepth);
    bool busy() const { return phase != Phase::Idle; }
    SDL_Surface* surface() const { return target; }
    // One step of the work, a small share of the whole.
    void step(BaseEngine& engine) { advance(engine, false); }
    // All the work that is left, now.
    void finish(BaseEngine& engine) {
        while (busy())
            advance(engine, true);
    }
    // Drops the work; the surface is going away.
    void cancel();

    // How much one step does.
    static constexpr int clearRowsPerStep = 40;
    static constexpr int earsPerStep = 16;
    static constexpr int bandsPerStep = 1;

  private:
    enum class Phase { Idle, Clear, Cut, Rows };
    void advance(BaseEngine& engine, bool all);
    void beginPolygon(BaseEngine& engine, int which);

    Phase phase = Phase::Idle;
    SDL_Surface* target = nullptr;
    int clearedRows = 0;
    int polygon = 0;
    std::vector<double> xs[2];
    std::vector<double> ys[2];
    Uint32 colours[2] = {0, 0};
    EarClipper clipper;
};
