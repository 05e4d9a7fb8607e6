/*
 * Carries one chunk's painting across calls as a small state machine: Clear, then Cut and Rows for
 * polygon 0, the same for polygon 1, then Idle. Each advance does one phase's share and returns,
 * so the caller starts it and repeats until busy() is false.
 */
#include "ChunkPainter.h"

#include <algorithm>
#include <cstring>

#include "BaseEngine.h"

void ChunkPainter::start(SDL_Surface* surface, bool clearFirst, const std::vector<double>& x,
                         const double* y, Uint32 colour, Uint32 bodyColour, double shadeDepth) {
    target = surface;
    const int count = static_cast<int>(x.size());
    for (int k = 0; k < 2; ++k) {
        xs[k] = x;
        ys[k].assign(y, y + count);
    }
    // The end points stay put: of 5 points, only indices 1 to 3 move down.
    for (int i = 1; i <= count - 2; ++i)
        ys[1][i] += shadeDepth;
    colours[0] = colour;
    colours[1] = bodyColour;
    clearedRows = 0;
    polygon = 0;
    phase = Phase::Clear;
    // With every row counted as cleared, the Clear phase writes nothing and goes on to polygon 0.
    if (!clearFirst)
        clearedRows = target ? target->h : 0;
}

// Also the normal end of the work, after which surface() gives null.
void ChunkPainter::cancel() {
    phase = Phase::Idle;
    target = nullptr;
}

void ChunkPainter::beginPolygon(BaseEngine& engine, int which) {
    polygon = which;
    const int count = static_cast<int>(xs[which].size());
    if (count < 3) {
        // Points and lines are no work to spread.
        engine.drawPolygon(count, xs[which].data(), ys[which].data(), colours[which], target);
        phase = Phase::Rows;
        return;
    }
    clipper.begin(count, xs[which].data(), ys[which].data(), colours[which], target);
    phase = Phase::Cut;
}

void ChunkPainter::advance(BaseEngine& engine, bool all) {
    switch (phase) {
    case Phase::Idle:
        return;
    case Phase::Clear: {
        if (!target || !target->pixels) {
            cancel();
            return;
        }
        // A surface of 100 rows takes steps of 40, 40 and 20.
        const int rows =
            all ? target->h - clearedRows : std::min(clearRowsPerStep, target->h - clearedRows);
        std::memset(static_cast<Uint8*>(target->pixels) +
                        static_cast<size_t>(clearedRows) * target->pitch,
                    0, static_cast<size_t>(rows) * target->pitch);
        clearedRows += rows;
        if (clearedRows >= target->h)
            beginPolygon(engine, 0);
        return;
    }
    case Phase::Cut:
        if (clipper.cut(engine.getDrawing(), all ? -1 : earsPerStep))
            phase = Phase::Rows;
        return;
    case Phase::Rows:
        if (!clipper.writeRows(all ? -1 : bandsPerStep))
            return;
        // The body is filled second, so its colour wins where the polygons overlap.
        if (polygon == 0)
            beginPolygon(engine, 1);
        else
            cancel();
        return;
    }
}
