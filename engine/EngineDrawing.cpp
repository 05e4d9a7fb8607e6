#include "EngineDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "CpuChoice.h"
#include "EarClipper.h"
#include "EngineWindow.h"
#include "FastBlit.h"
#include "ScreenUnlock.h"
#include "ScreenUpdates.h"
#include "TextCache.h"

namespace {

// Truncation toward zero, as every primitive converts coordinates.
inline int toInt(double v) {
    return static_cast<int>(v);
}
inline int rounded(double v) {
    return static_cast<int>(v + 0.5);
}

inline void writePixel(SDL_Surface* s, int x, int y, Uint32 colour) {
    int rowLength = s->pitch / 4;
    if (x >= 0 && x < rowLength && y >= 0 && y < s->h)
        static_cast<Uint32*>(s->pixels)[y * rowLength + x] = colour;
}

// Writes column x from row y1 to row y2 inclusive (nothing when y1 > y2).
inline void writeColumn(SDL_Surface* s, int x, int y1, int y2, Uint32 colour) {
    int rowLength = s->pitch / 4;
    if (x < 0 || x >= rowLength)
        return;
    y1 = std::max(y1, 0);
    y2 = std::min(y2, s->h - 1);
    if (y1 > y2)
        return;
    Uint32* p = static_cast<Uint32*>(s->pixels) + y1 * rowLength + x;
    for (int y = y1; y <= y2; ++y, p += rowLength)
        *p = colour;
}

// The rounded edge rows of n columns from x0 on, from products with the
// inverse span; nonzero when a column lies too near a rounding boundary to
// be sure. On x86-64 it is also built for AVX2, picked when the processor
// has it: the same operations in the same order on wider registers (AVX2
// brings no fused multiply-add), so the same results.
#if FATHOMDRIFT_CHOSEN_AT_RUN_TIME
[[gnu::always_inline]] inline int edgeRowsBody(int x0, int n, double left, double rise1,
                                               double rise2, double ya1, double ya2, double inverse,
                                               int* tops, int* bottoms)
#else
FATHOMDRIFT_CLONES int edgeRowsByProduct(int x0, int n, double left, double rise1, double rise2,
                                         double ya1, double ya2, double inverse, int* tops,
                                         int* bottoms)
#endif
{
    constexpr double margin = 1e-7;
    int unsure = 0;
    for (int k = 0; k < n; ++k) {
        const double along = (x0 + k) - left;
        const double e1 = rise1 * along * inverse + ya1;
        const double e2 = rise2 * along * inverse + ya2;
        const double low = std::min(e1, e2) + 0.5;
        const double high = std::max(e1, e2) + 0.5;
        tops[k] = static_cast<int>(low);
        bottoms[k] = static_cast<int>(high);
        unsure |= (static_cast<int>(low - margin) != static_cast<int>(low + margin)) |
                  (static_cast<int>(high - margin) != static_cast<int>(high + margin));
    }
    return unsure;
}

#if FATHOMDRIFT_CHOSEN_AT_RUN_TIME
[[gnu::target("avx2")]] int edgeRowsAvx2(int x0, int n, double left, double rise1, double rise2,
                                         double ya1, double ya2, double inverse, int* tops,
                                         int* bottoms) {
    return edgeRowsBody(x0, n, left, rise1, rise2, ya1, ya2, inverse, tops, bottoms);
}
int edgeRowsPlain(int x0, int n, double left, double rise1, double rise2, double ya1, double ya2,
                  double inverse, int* tops, int* bottoms) {
    return edgeRowsBody(x0, n, left, rise1, rise2, ya1, ya2, inverse, tops, bottoms);
}
int edgeRowsByProduct(int x0, int n, double left, double rise1, double rise2, double ya1,
                      double ya2, double inverse, int* tops, int* bottoms) {
    static const auto chosen = CpuChoice::hasAvx2() ? edgeRowsAvx2 : edgeRowsPlain;
    return chosen(x0, n, left, rise1, rise2, ya1, ya2, inverse, tops, bottoms);
}
#endif

// The same rows by the plain rule: divided by the span.
void edgeRowsByDivision(int x0, int n, double left, double rise1, double rise2, double ya1,
                        double ya2, double span, int* tops, int* bottoms) {
    for (int k = 0; k < n; ++k) {
        const double along = (x0 + k) - left;
        const double e1 = rise1 * along / span + ya1;
        const double e2 = rise2 * along / span + ya2;
        tops[k] = static_cast<int>(std::min(e1, e2) + 0.5);
        bottoms[k] = static_cast<int>(std::max(e1, e2) + 0.5);
    }
}

} // namespace

void EngineDrawing::drawLine(double x1, double y1, double x2, double y2, Uint32 colour,
                             SDL_Surface* target) {
    updates.flushErases();
    if (!target)
        target = window.getScreen();
    int steps = std::abs(rounded(x2) - rounded(x1)) + std::abs(rounded(y2) - rounded(y1)) + 2;
    double sx = (x2 - x1) / steps;
    double sy = (y2 - y1) / steps;
    for (int i = 0; i <= steps; ++i)
        writePixel(target, toInt(i * sx + x1 + 0.5), toInt(i * sy + y1 + 0.5), colour);
}

void EngineDrawing::fillRectangle(int x1, int y1, int x2, int y2, Uint32 colour,
                                  SDL_Surface* target) {
    updates.flushErases();
    if (!target)
        target = window.getScreen();
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Same pixel set as column-by-column writes, clipped once and row by row.
    int rowLength = target->pitch / 4;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, rowLength - 1);
    y2 = std::min(y2, target->h - 1);
    for (int y = y1; y <= y2; ++y) {
        Uint32* row = static_cast<Uint32*>(target->pixels) + y * rowLength;
        for (int x = x1; x <= x2; ++x)
            row[x] = colour;
    }
}

void EngineDrawing::fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3,
                                 Uint32 colour, SDL_Surface* target) {
    updates.flushErases();
    if (!target)
        target = window.getScreen();
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x2 > x3) {
        std::swap(x2, x3);
        std::swap(y2, y3);
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Now (x1, y1), (x2, y2), (x3, y3) are U, V, W ordered by x.
    if (x1 == x2) {
        fillBetweenEdges(x1, x3, y1, y3, y2, y3, colour, target);
    } else if (x2 == x3) {
        fillBetweenEdges(x1, x3, y1, y2, y1, y3, colour, target);
    } else {
        double m = (x2 - x1) * (y3 - y1) / (x3 - x1) + y1;
        fillBetweenEdges(x1, x2, y1, y2, y1, m, colour, target);
        fillBetweenEdges(x2, x3, y2, y3, m, y3, colour, target);
    }
}

void EngineDrawing::fillBetweenEdges(double xa, double xb, double ya1, double yb1, double ya2,
                                     double yb2, Uint32 colour, SDL_Surface* target) {
    updates.flushErases();
    if (!target)
        target = window.getScreen();
    if (xa > xb) {
        std::swap(xa, xb);
        std::swap(ya1, yb1);
        std::swap(ya2, yb2);
    }
    const double left = xa;
    const double right = xb;
    int first = rounded(left);
    int last = rounded(right);
    // Inside drawPolygon the columns go to the ear clipper's mask.
    CoverageMask* const mask = EarClipper::maskFor(target);
    auto column = [&](int x, int y1, int y2) {
        if (!mask || !mask->mark(x, y1, y2))
            writeColumn(target, x, y1, y2, colour);
    };
    if (first == last) {
        column(first, rounded(ya1), rounded(yb1));
        return;
    }
    int a1 = rounded(ya1);
    int a2 = rounded(ya2);
    column(first, std::min(a1, a2), std::max(a1, a2));
    // Columns off the surface write nothing, so only the visible ones are
    // worked out; they are computed a block at a time, apart from the
    // writing, so that the compiler can do several at once.
    const int rowLength = target->pitch / 4;
    const int from = first < 0 ? 0 : std::min(first, rowLength - 1) + 1;
    const int to = std::min(last, rowLength) - 1;
    const double span = right - left;
    const double rise1 = yb1 - ya1;
    const double rise2 = yb2 - ya2;
    // Multiplying by 1 / span lands within 1e-9 of dividing by it while the
    // ends lie within 1e5 of the origin; a column is taken from the product
    // only when a margin of 1e-7 on either side rounds the same way, so it
    // is the column the division gives. Other blocks are divided.
    constexpr double near = 1e5;
    const bool multiply = std::fabs(ya1) < near && std::fabs(yb1) < near && std::fabs(ya2) < near &&
                          std::fabs(yb2) < near && span > 0 && span < near;
    const double inverse = 1.0 / span;
    constexpr int block = 64;
    int tops[block];
    int bottoms[block];
    for (int x0 = from; x0 <= to; x0 += block) {
        const int n = std::min(block, to - x0 + 1);
        int unsure = !multiply;
        if (multiply)
            unsure = edgeRowsByProduct(x0, n, left, rise1, rise2, ya1, ya2, inverse, tops, bottoms);
        if (unsure)
            edgeRowsByDivision(x0, n, left, rise1, rise2, ya1, ya2, span, tops, bottoms);
        if (mask && mask->coversColumns(x0, n) && mask->markBlock(x0, n, tops, bottoms))
            continue;
        for (int k = 0; k < n; ++k)
            column(x0 + k, tops[k], bottoms[k]);
    }
    int b1 = rounded(yb1);
    int b2 = rounded(yb2);
    column(last, std::min(b1, b2), std::max(b1, b2));
}

// Ear clipping (see EarClipper), which works on copies of its own.
void EngineDrawing::drawPolygon(int count, const double* xs, const double* ys, Uint32 colour,
                                SDL_Surface* target) {
    updates.flushErases();
    if (!target)
        target = window.getScreen();
    if (count == 1) {
        writePixel(target, toInt(xs[0]), toInt(ys[0]), colour);
        return;
    }
    if (count == 2) {
        drawLine(xs[0], ys[0], xs[1], ys[1], colour, target);
        return;
    }
    if (count <= 0)
        return;
    earClipper->fill(*this, count, xs, ys, colour, target);
}

EngineDrawing::EngineDrawing(EngineWindow& window, ScreenUpdates& updates)
    : window(window), updates(updates), earClipper(std::make_unique<EarClipper>()),
      texts(std::make_unique<TextCache>()) {}

EngineDrawing::~EngineDrawing() = default;

void EngineDrawing::openDefaultFont(const char* fontPath, int fontSize) {
    fonts.openPendingFonts();
    if (fontPath && *fontPath)
        defaultFont = fonts.getFont(fontPath, fontSize);
}

void EngineDrawing::drawText(int x, int y, const char* text, Uint32 colour, Font* font,
                             SDL_Surface* target) {
    updates.flushErases();
    if (!target)
        target = window.getScreen();
    if (!font)
        font = defaultFont;
    ScreenUnlock unlocked(window.getScreen(), window.locked());
    if (!font || !font->handle || !text)
        return;
    SDL_Surface* rendered = texts->render(font, text, colour);
    if (!rendered)
        return;
    SDL_Rect destination = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    fastBlit(rendered, nullptr, target, &destination);
}
