#include "EarClipper.h"

#include <algorithm>
#include <cmath>

#include "CpuChoice.h"
#include "EngineDrawing.h"

namespace {

constexpr double halfPi = 1.5707963267948966;
constexpr double pi = 3.141592653589793;
constexpr double threeHalfPi = 4.71238898038469;
constexpr double twoPi = 6.283185307179586;

// Polygons up to this many vertices keep the directions between them.
constexpr int largestCached = 512;

// As the primitives round a coordinate to a pixel.
inline int rounded(double v) {
    return static_cast<int>(v + 0.5);
}

// Direction from (fx, fy) to (tx, ty).
double angle(double fx, double fy, double tx, double ty) {
    if (fx == tx)
        return fy > ty ? threeHalfPi : halfPi;
    double a = std::atan((ty - fy) / (tx - fx));
    if (fx > tx)
        a += pi;
    return a;
}

double wrap(double a) {
    return a < 0 ? a + twoPi : a;
}

// Marks the vertices that may lie inside the triangle of the vertices at
// p, q and r: all but those that the cross product with some edge puts
// clearly outside, the very test beyondEdge makes first (same operations
// in the same order), so the others need no more look. Returns how many
// are marked. On x86-64 it is also built for AVX2, picked when the
// processor has it: the same operations in the same order on wider
// registers (AVX2 brings no fused multiply-add), so the same results.
#if FATHOMDRIFT_CHOSEN_AT_RUN_TIME
[[gnu::always_inline]] inline int mayLieInsideBody(const double* xs, const double* ys, int count,
                                                   int p, int q, int r, unsigned char* marks)
#else
FATHOMDRIFT_CLONES int mayLieInside(const double* xs, const double* ys, int count, int p, int q,
                                    int r, unsigned char* marks)
#endif
{
    const double px = xs[p], py = ys[p], qx = xs[q], qy = ys[q], rx = xs[r], ry = ys[r];
    const double ax1 = qx - px, ay1 = qy - py;
    const double ax2 = rx - qx, ay2 = ry - qy;
    const double ax3 = px - rx, ay3 = py - ry;
    const double n1 = std::fabs(ax1) + std::fabs(ay1);
    const double n2 = std::fabs(ax2) + std::fabs(ay2);
    const double n3 = std::fabs(ax3) + std::fabs(ay3);
    int marked = 0;
    for (int v = 0; v < count; ++v) {
        const double b1x = xs[v] - px, b1y = ys[v] - py;
        const double b2x = xs[v] - qx, b2y = ys[v] - qy;
        const double b3x = xs[v] - rx, b3y = ys[v] - ry;
        const double c1 = ax1 * b1y - ay1 * b1x;
        const double c2 = ax2 * b2y - ay2 * b2x;
        const double c3 = ax3 * b3y - ay3 * b3x;
        const bool out1 = c1 < -(1e-9 * (n1 * (std::fabs(b1x) + std::fabs(b1y))));
        const bool out2 = c2 < -(1e-9 * (n2 * (std::fabs(b2x) + std::fabs(b2y))));
        const bool out3 = c3 < -(1e-9 * (n3 * (std::fabs(b3x) + std::fabs(b3y))));
        const unsigned char mark = !(out1 | out2 | out3);
        marks[v] = mark;
        marked += mark;
    }
    return marked;
}

#if FATHOMDRIFT_CHOSEN_AT_RUN_TIME
[[gnu::target("avx2")]] int mayLieInsideAvx2(const double* xs, const double* ys, int count, int p,
                                             int q, int r, unsigned char* marks) {
    return mayLieInsideBody(xs, ys, count, p, q, r, marks);
}
int mayLieInsidePlain(const double* xs, const double* ys, int count, int p, int q, int r,
                      unsigned char* marks) {
    return mayLieInsideBody(xs, ys, count, p, q, r, marks);
}
int mayLieInside(const double* xs, const double* ys, int count, int p, int q, int r,
                 unsigned char* marks) {
    static const auto chosen = CpuChoice::hasAvx2() ? mayLieInsideAvx2 : mayLieInsidePlain;
    return chosen(xs, ys, count, p, q, r, marks);
}
#endif

} // namespace

EarClipper* EarClipper::cutting = nullptr;

void EarClipper::fill(EngineDrawing& drawing, int n, const double* x, const double* y,
                      Uint32 fillColour, SDL_Surface* surface) {
    begin(n, x, y, fillColour, surface);
    cut(drawing, -1);
    writeRows(-1);
}

void EarClipper::begin(int n, const double* x, const double* y, Uint32 fillColour,
                       SDL_Surface* surface) {
    xs.assign(x, x + n);
    ys.assign(y, y + n);
    count = initialCount = n;
    colour = fillColour;
    target = surface;
    scanAt = 0;
    scanned = false;
    beginMask(target);
    prepare();
}

bool EarClipper::writeRows(int bands) {
    return coverage.finish(colour, bands);
}
// The ears are thin slivers, many reaching across the whole shape: drawn
// column by column straight into the surface, nearly every pixel is a cache
// miss. They are gathered in the mask instead. Every pixel lies within the
// rounded bounding box of the vertices (rounding is monotonic); a box too
// large or not finite is drawn straight.
void EarClipper::beginMask(SDL_Surface* target) {
    double minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
    for (int k = 1; k < count; ++k) {
        minX = std::min(minX, xs[k]);
        maxX = std::max(maxX, xs[k]);
        minY = std::min(minY, ys[k]);
        maxY = std::max(maxY, ys[k]);
    }
    constexpr double limit = 1e9;
    if (minX > -limit && maxX < limit && minY > -limit && maxY < limit)
        coverage.begin(target, rounded(minX) - 1, rounded(minY) - 1, rounded(maxX) + 1,
                       rounded(maxY) + 1);
}

// A vertex keeps its coordinates while it moves down the arrays, so what
// the scan learns is kept by the vertices' ids: for each corner its turn
// test and a vertex found inside it, which rejects the corner for as long
// as it is still in the polygon, and, up to a size, the direction between
// two vertices. The same function of the same coordinates gives the same
// values, so the outcome is the plain scan's.
void EarClipper::prepare() {
    const int n = initialCount;
    cached = n <= largestCached;
    if (cached) {
        const size_t cells = static_cast<size_t>(n) * n;
        if (directions.size() < cells) {
            directions.resize(cells);
            directionStamps.assign(cells, 0);
            stamp = 0;
        }
        if (++stamp == 0) {
            std::fill(directionStamps.begin(), directionStamps.end(), 0);
            stamp = 1;
        }
    }
    ids.resize(n);
    for (int k = 0; k < n; ++k)
        ids[k] = k;
    corners.assign(n, Corner{});
    present.assign(n, 1);
    marks.resize(n);
}

bool EarClipper::cut(EngineDrawing& drawing, int ears) {
    // Only this clipper's ears go to its mask, and only while it cuts.
    struct Cutting {
        EarClipper* before;
        explicit Cutting(EarClipper* now) : before(cutting) { cutting = now; }
        ~Cutting() { cutting = before; }
    } scope(this);
    int& i = scanAt;
    while (!scanned && ears != 0) {
        if (i >= count) {
            scanned = true;
            break;
        }
        int b = i + 1;
        if (b >= count)
            b -= count;
        int c = i + 2;
        if (c >= count)
            c -= count;
        if (!turns(i, b, c) || (count > 3 && holdsVertex(i, b, c))) {
            ++i;
            continue;
        }
        drawing.fillTriangle(xs[i], ys[i], xs[b], ys[b], xs[c], ys[c], colour, target);
        const int removed = ids[b];
        removeVertex(b);
        --ears;
        if (count < 3) {
            scanned = true;
            break;
        }
        i = restartAfterEar(i, b, removed);
    }
    return scanned;
}

// The boundary turns towards increasing angle (clockwise on the screen)
// at the middle vertex, seen from the triangle's centroid.
bool EarClipper::turns(int i, int b, int c) {
    Corner& corner = corners[ids[i]];
    if (corner.q != ids[b] || corner.r != ids[c]) {
        corner.q = ids[b];
        corner.r = ids[c];
        const double gx = (xs[i] + xs[b] + xs[c]) / 3;
        const double gy = (ys[i] + ys[b] + ys[c]) / 3;
        const double aP = angle(gx, gy, xs[i], ys[i]);
        const double aQ = angle(gx, gy, xs[b], ys[b]);
        const double aR = angle(gx, gy, xs[c], ys[c]);
        corner.turns = wrap(aQ - aP) < wrap(aR - aP);
        corner.inside = -1;
    }
    return corner.turns;
}

bool EarClipper::holdsVertex(int i, int b, int c) {
    Corner& corner = corners[ids[i]];
    if (corner.inside >= 0 && present[corner.inside])
        return true;
    const int inside = findInside(i, b, c);
    if (inside < 0)
        return false;
    corner.inside = ids[inside];
    return true;
}

// One vertex inside is enough to reject the ear. Those clearly outside are
// sorted out first, all at once; the rest are tried from c + 1 on, round to
// just before i.
int EarClipper::findInside(int i, int b, int c) {
    if (mayLieInside(xs.data(), ys.data(), count, i, b, c, marks.data()) == 0)
        return -1;
    for (int v = c + 1 == count ? 0 : c + 1; v != i; v = v + 1 == count ? 0 : v + 1) {
        if (marks[v] && beyondEdge(i, b, v) && beyondEdge(b, c, v) && beyondEdge(c, i, v))
            return v;
    }
    return -1;
}

// wrap(angle(vertex from, vertex to)), both given by their current places.
double EarClipper::direction(int from, int to) {
    if (!cached)
        return wrap(angle(xs[from], ys[from], xs[to], ys[to]));
    const size_t cell = static_cast<size_t>(ids[from]) * initialCount + ids[to];
    if (directionStamps[cell] != stamp) {
        directions[cell] = wrap(angle(xs[from], ys[from], xs[to], ys[to]));
        directionStamps[cell] = stamp;
    }
    return directions[cell];
}

// Whether vertex v lies less than half a turn on from the edge from -> to,
// seen from `from`: wrap(direction(from, v) - direction(from, to)) < pi.
// Unless v is nearly on the edge's line, the sign of the cross product
// answers the same without any angle: the angles' rounding errors (about
// 1e-15) are far below the margin demanded of it.
bool EarClipper::beyondEdge(int from, int to, int v) {
    const double ax = xs[to] - xs[from], ay = ys[to] - ys[from];
    const double bx = xs[v] - xs[from], by = ys[v] - ys[from];
    const double cross = ax * by - ay * bx;
    const double scale = (std::fabs(ax) + std::fabs(ay)) * (std::fabs(bx) + std::fabs(by));
    if (std::fabs(cross) > 1e-9 * scale)
        return cross > 0;
    return wrap(direction(from, v) - direction(from, to)) < pi;
}

void EarClipper::removeVertex(int b) {
    present[ids[b]] = 0;
    const int last = count - 1;
    for (int k = b; k < last; ++k) {
        xs[k] = xs[k + 1];
        ys[k] = ys[k + 1];
        ids[k] = ids[k + 1];
    }
    count = last;
}

// The corners before i - 1 are the ones the scan has just rejected,
// unchanged, and they stay rejected unless the vertex inside them was the
// one removed; so it may go on from the first of those, or from i - 1.
int EarClipper::restartAfterEar(int i, int b, int removed) const {
    if (b < i)
        return 0;
    int restart = std::max(i - 1, 0);
    for (int p = 0; p < restart; ++p)
        if (corners[ids[p]].inside == removed)
            return p;
    return restart;
}
