// Exact pixel sets of the engine's line, rectangle, triangle and polygon fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "BaseEngine.h"
#include "Harness.h"

namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// Differs from the 0 that clear() writes, so a painted pixel can be told from an empty one.
constexpr Uint32 ink = 0x00ABCDEF;

// Each test gets a fresh 64 x 48 surface, so the last column is 63 and the last row 47. The engine
// here is never started, which is why the tests using it pass the surface to every call.
class Primitives : public ::testing::Test {
  protected:
    void SetUp() override { surface = harness::makeSurface(64, 48); }
    void TearDown() override { SDL_FreeSurface(surface); }

    // Collects the pixels that hold exactly the ink colour. Comparing whole sets catches missing
    // pixels as well as extra ones, but a pixel written in some other colour is not noticed.
    PixelSet painted() const {
        PixelSet set;
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x)
                if (harness::pixel(surface, x, y) == ink)
                    set.insert({x, y});
        return set;
    }

    // painted() sees everything drawn so far, so a test with several shapes has to clear between
    // them.
    void clear() { SDL_FillRect(surface, nullptr, 0); }

    BaseEngine engine{0};
    SDL_Surface* surface = nullptr;
};

// Both ends are included: (2, 2, 5, 5) gives 16 pixels. The corners must come in ascending order,
// or the set is empty.
PixelSet rectangleSet(int x1, int y1, int x2, int y2) {
    PixelSet set;
    for (int x = x1; x <= x2; ++x)
        for (int y = y1; y <= y2; ++y)
            set.insert({x, y});
    return set;
}

// ---- Lines ----

struct LineCase {
    double x1, y1, x2, y2;
    PixelSet expected;
};

// Points are spread evenly along the line and rounded by adding 0.5 and truncating. For (0, 0) to
// (5, 2), nine steps put the fourth point at x = 1.67, y = 0.67, which is pixel (2, 1). Points
// that land on the same pixel count once in the set.
TEST_F(Primitives, LinesVisitTheRoundedStepPoints) {
    const std::vector<LineCase> cases = {
        // steps 5: x = 0, 1, 1, 2, 2, 3
        {0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        // -0.7 + 0.5 truncates to 0, so the line starts at column 0
        {-0.7, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {3, 0, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        // steps 9 with unequal slopes
        {0, 0, 5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {7, 7, 7, 7, {{7, 7}}},
        {2.4, 5, 2.4, 8, {{2, 5}, {2, 6}, {2, 7}, {2, 8}}},
    };
    for (const auto& c : cases) {
        clear();
        engine.drawLine(c.x1, c.y1, c.x2, c.y2, ink, surface);
        EXPECT_EQ(painted(), c.expected)
            << "line (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
    }
}

TEST_F(Primitives, LinesAreClippedPixelByPixel) {
    // Both ends lie outside. The part on the surface must be drawn in full, and the columns beyond
    // 63 must not spill into row 6.
    engine.drawLine(-10, 5, 70, 5, ink, surface);
    EXPECT_EQ(painted(), rectangleSet(0, 5, 63, 5));
}

// ---- Rectangles ----

TEST_F(Primitives, RectanglesIncludeBothEndsInEitherOrder) {
    engine.fillRectangle(0, 0, 9, 9, ink, surface);
    // Columns and rows 0 to 9 are both included, so 10 * 10 pixels.
    EXPECT_EQ(painted().size(), 100u);

    clear();
    engine.fillRectangle(2, 2, 5, 5, ink, surface);
    PixelSet forward = painted();
    clear();
    engine.fillRectangle(5, 5, 2, 2, ink, surface);
    EXPECT_EQ(painted(), forward);
    EXPECT_EQ(forward, rectangleSet(2, 2, 5, 5));

    clear();
    // Only the x values are swapped here, so each axis must be put in order by itself.
    engine.fillRectangle(5, 2, 2, 5, ink, surface);
    EXPECT_EQ(painted(), forward);
}

TEST_F(Primitives, RectanglesStopAtTheLastColumnAndRow) {
    engine.fillRectangle(60, 40, 500, 500, ink, surface);
    EXPECT_EQ(painted(), rectangleSet(60, 40, 63, 47));
    clear();
    // Negative corners are cut at 0, leaving the 2 x 2 pixels that lie on the surface.
    engine.fillRectangle(-20, -20, 1, 1, ink, surface);
    EXPECT_EQ(painted(), rectangleSet(0, 0, 1, 1));
}

// The row length comes from the pitch, not from the width: a surface whose
// rows are padded gets its padding written, and no write runs into the next
// row or past the memory.
TEST_F(Primitives, ClippingUsesThePitchAsRowLength) {
    constexpr int rowLength = 16;
    // Four rows of 16 entries, then 8 spare ones that show a write past the last row.
    std::array<Uint32, rowLength * 4 + 8> memory{};
    // The surface is 10 pixels wide with a pitch of 16, so columns 10 to 15 are padding. SDL uses
    // this memory without copying or owning it, so the array must outlive the surface.
    SDL_Surface* padded = SDL_CreateRGBSurfaceFrom(memory.data(), 10, 4, 32, rowLength * 4,
                                                   0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(padded, nullptr);

    engine.fillRectangle(12, 0, 1000, 0, ink, padded);
    // Row 0 takes entries 0 to 15. From column 12 on, 12 to 15 are painted, and entry 16 already
    // belongs to row 1.
    for (int i = 0; i < static_cast<int>(memory.size()); ++i)
        EXPECT_EQ(memory[i] == ink, i >= 12 && i < 16) << "entry " << i;

    memory.fill(0);
    // Row 3 takes entries 48 to 63. Columns from 16 on would land in the spare entries, and the
    // triangle also reaches down to row 10, far below the surface.
    engine.drawLine(0, 3, 40, 3, ink, padded);
    engine.fillTriangle(0, 3, 40, 3, 40, 10, ink, padded);
    for (int i = 0; i < static_cast<int>(memory.size()); ++i)
        EXPECT_EQ(memory[i] == ink, i >= 48 && i < 64) << "entry " << i;

    SDL_FreeSurface(padded);
}

// ---- Triangles ----

PixelSet lowerLeftTriangle() {
    // The pixels with x + y up to 10, slanted edge included: 11 + 10 + ... + 1 = 66.
    PixelSet set;
    for (int x = 0; x <= 10; ++x)
        for (int y = 0; y <= 10 - x; ++y)
            set.insert({x, y});
    return set;
}

TEST_F(Primitives, TrianglesFillInAnyVertexOrder) {
    std::array<std::pair<double, double>, 3> v = {{{0, 0}, {10, 0}, {0, 10}}};
    // next_permutation goes through all six orders only when it starts from the sorted one.
    std::sort(v.begin(), v.end());
    do {
        clear();
        engine.fillTriangle(v[0].first, v[0].second, v[1].first, v[1].second, v[2].first,
                            v[2].second, ink, surface);
        PixelSet set = painted();
        EXPECT_EQ(set.size(), 66u);
        EXPECT_EQ(set, lowerLeftTriangle());
    } while (std::next_permutation(v.begin(), v.end()));
}

// With no width there are no slanted edges to follow, so the column runs from the first vertex's y
// to the last one's. 1 to 8 fills eight pixels; 8 to 1 is an empty range. The middle vertex has no
// say.
TEST_F(Primitives, TrianglesOnOneColumnFollowTheFirstAndLastVertex) {
    engine.fillTriangle(5, 1, 5, 4, 5, 8, ink, surface);
    EXPECT_EQ(painted(), rectangleSet(5, 1, 5, 8));
    clear();
    engine.fillTriangle(5, 8, 5, 4, 5, 1, ink, surface);
    EXPECT_TRUE(painted().empty());
}

// A triangle split at its middle vertex: everything clearly inside is
// filled, nothing clearly outside, whatever the vertex order.
TEST_F(Primitives, SplitTrianglesCoverTheirInterior) {
    const double xs[3] = {3.2, 40.7, 21.5};
    const double ys[3] = {5.1, 12.3, 44.6};
    // Signed distance in pixels from the line through vertices a and b, positive on the inner side
    // when the edges are taken as 0-1, 1-2, 2-0. The drawing order changes from case to case, but
    // these edges do not, so the sign stays valid.
    auto side = [&](int a, int b, double px, double py) {
        double ex = xs[b] - xs[a], ey = ys[b] - ys[a];
        return (ex * (py - ys[a]) - ey * (px - xs[a])) / std::hypot(ex, ey);
    };
    const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (const auto& o : orders) {
        clear();
        engine.fillTriangle(xs[o[0]], ys[o[0]], xs[o[1]], ys[o[1]], xs[o[2]], ys[o[2]], ink,
                            surface);
        PixelSet set = painted();
        for (int y = 0; y < surface->h; ++y)
            for (int x = 0; x < surface->w; ++x) {
                double d0 = side(0, 1, x, y), d1 = side(1, 2, x, y), d2 = side(2, 0, x, y);
                // The distance to the nearest edge line for a point inside; negative as soon as
                // the point is beyond one of them.
                double inner = std::min({d0, d1, d2});
                double outer = std::max({-d0, -d1, -d2});
                // Pixels within one pixel of an edge line are left unchecked, since the fractional
                // corners make their rounding a matter of detail.
                if (inner > 1.0) {
                    EXPECT_TRUE(set.count({x, y})) << x << "," << y;
                }
                if (outer > 1.0) {
                    EXPECT_FALSE(set.count({x, y})) << x << "," << y;
                }
            }
    }
}

// ---- Polygons ----

TEST_F(Primitives, PolygonsFillOnlyWhenListedClockwise) {
    // With y growing downward, right, down, left is clockwise on the screen. Both ends count, so
    // the square has 11 * 11 = 121 pixels.
    double xs[] = {0, 10, 10, 0};
    double ys[] = {0, 0, 10, 10};
    engine.drawPolygon(4, xs, ys, ink, surface);
    EXPECT_EQ(painted(), rectangleSet(0, 0, 10, 10));
    EXPECT_EQ(painted().size(), 121u);

    clear();
    // The same square the other way round must draw nothing at all.
    double axs[] = {0, 0, 10, 10};
    double ays[] = {0, 10, 10, 0};
    engine.drawPolygon(4, axs, ays, ink, surface);
    EXPECT_TRUE(painted().empty());

    clear();
    double txs[] = {0, 10, 0};
    double tys[] = {0, 0, 10};
    engine.drawPolygon(3, txs, tys, ink, surface);
    EXPECT_EQ(painted(), lowerLeftTriangle());

    clear();
    double bxs[] = {0, 0, 10};
    double bys[] = {0, 10, 0};
    engine.drawPolygon(3, bxs, bys, ink, surface);
    EXPECT_TRUE(painted().empty());
}

TEST_F(Primitives, PolygonsOfOneOrTwoVerticesAndEmptyCounts) {
    // A single vertex is truncated, not rounded: (2.9, 3.9) paints (2, 3), whereas a line starting
    // there adds 0.5 first and begins at (3, 4).
    double xs[] = {2.9, 7};
    double ys[] = {3.9, 3.9};
    engine.drawPolygon(1, xs, ys, ink, surface);
    EXPECT_EQ(painted(), (PixelSet{{2, 3}}));

    clear();
    engine.drawPolygon(2, xs, ys, ink, surface);
    // Two vertices must give just what drawLine gives, its rounding included.
    PixelSet viaPolygon = painted();
    clear();
    engine.drawLine(2.9, 3.9, 7, 3.9, ink, surface);
    EXPECT_EQ(viaPolygon, painted());

    clear();
    // A count of zero or less draws nothing, even though the arrays hold values.
    engine.drawPolygon(0, xs, ys, ink, surface);
    engine.drawPolygon(-3, xs, ys, ink, surface);
    EXPECT_TRUE(painted().empty());
}

// The arrays are read only: the same arrays draw the same pixels again.
TEST_F(Primitives, PolygonsLeaveTheirArraysAsGiven) {
    const double xs[] = {0, 20, 20, 10, 10, 0};
    const double ys[] = {0, 0, 10, 10, 20, 20};
    std::vector<double> copyX(xs, xs + 6), copyY(ys, ys + 6);
    engine.drawPolygon(6, copyX.data(), copyY.data(), ink, surface);
    // Compares the arrays passed in with the untouched originals, before the second drawing uses
    // them again.
    EXPECT_TRUE(std::equal(xs, xs + 6, copyX.begin()));
    EXPECT_TRUE(std::equal(ys, ys + 6, copyY.begin()));
    const PixelSet first = painted();
    clear();
    engine.drawPolygon(6, copyX.data(), copyY.data(), ink, surface);
    EXPECT_EQ(painted(), first);
    // The upper bar covers rows 0 to 10 with 21 columns, the lower leg rows 11 to 20 with 11
    // columns: 231 + 110 = 341.
    EXPECT_EQ(first.size(), 21u * 11u + 11u * 10u);
}

// Concave outlines: the containment test must keep every ear inside, so a
// notch stays empty and the interior has no gaps.
TEST_F(Primitives, ConcavePolygonsKeepTheirNotches) {
    double xs[] = {0, 20, 20, 10, 10, 0};
    double ys[] = {0, 0, 10, 10, 20, 20};
    engine.drawPolygon(6, xs, ys, ink, surface);
    // The two rectangles share row 10, which the set merges. Columns 11 to 20 of rows 11 to 20 are
    // the notch and must stay empty.
    PixelSet expected = rectangleSet(0, 0, 20, 10);
    PixelSet lower = rectangleSet(0, 10, 10, 20);
    expected.insert(lower.begin(), lower.end());
    EXPECT_EQ(painted(), expected);
}

// A sea-floor-like outline: a ragged top edge left to right, then the
// bottom corners. Every column is filled from just below its top edge to
// the bottom and left empty above it.
TEST_F(Primitives, RaggedOutlinesFillBelowTheirTopEdge) {
    const std::vector<std::pair<double, double>> top = {
        {0, 20}, {8, 9}, {16, 30}, {24, 4}, {32, 25}, {40, 18}, {48, 35}, {56, 12}, {63, 22}};
    std::vector<double> xs, ys;
    for (auto [x, y] : top) {
        xs.push_back(x);
        ys.push_back(y);
    }
    // Bottom right comes before bottom left, which keeps the outline clockwise; the other order
    // would make it cross itself.
    xs.insert(xs.end(), {63, 0});
    ys.insert(ys.end(), {47, 47});
    engine.drawPolygon(static_cast<int>(xs.size()), xs.data(), ys.data(), ink, surface);

    // Height of the top edge at x, interpolated between the two points around it: x = 4 gives 20 -
    // 11 * 4 / 8 = 14.5.
    auto topAt = [&](double x) {
        for (size_t k = 0; k + 1 < top.size(); ++k)
            if (x >= top[k].first && x <= top[k + 1].first)
                return top[k].second + (top[k + 1].second - top[k].second) * (x - top[k].first) /
                                           (top[k + 1].first - top[k].first);
        return 0.0;
    };
    PixelSet set = painted();
    // Columns 0 and 63 are skipped so that x - 1 and x + 1 stay on the outline.
    for (int x = 1; x < 63; ++x) {
        // On steep stretches the edge moves several rows per column, so the neighbouring columns
        // widen the band left unchecked. At x = 20 the heights are 20.25, 17 and 13.75: rows up to
        // 12 must be empty and rows from 22 on filled.
        double edge = std::min({topAt(x - 1), topAt(x), topAt(x + 1)});
        double edgeMax = std::max({topAt(x - 1), topAt(x), topAt(x + 1)});
        for (int y = 0; y < 48; ++y) {
            if (y > edgeMax + 1) {
                EXPECT_TRUE(set.count({x, y})) << x << "," << y;
            }
            if (y < edge - 1) {
                EXPECT_FALSE(set.count({x, y})) << x << "," << y;
            }
        }
    }
}

TEST_F(Primitives, NoTargetMeansTheScreen) {
    harness::initVideo();
    // A separate engine, because this test needs one with a screen of its own, which exists only
    // after start().
    BaseEngine started(0);
    ASSERT_EQ(started.start("Primitives", 40, 30, "", 20), 0);
    // Both surfaces are emptied first, so the counts below come from these four calls alone.
    SDL_FillRect(started.getScreen(), nullptr, 0);
    SDL_FillRect(started.getBackground(), nullptr, 0);
    started.fillRectangle(1, 1, 2, 2, ink);
    started.drawLine(5, 5, 6, 5, ink);
    started.fillTriangle(10, 10, 12, 10, 10, 12, ink);
    double xs[] = {20.5};
    double ys[] = {20.5};
    started.drawPolygon(1, xs, ys, ink);
    // The shapes do not overlap, so their pixels add up: 2 x 2 for the rectangle, 2 for the line,
    // 3 + 2 + 1 for the triangle and 1 for the single vertex.
    EXPECT_EQ(harness::countPixels(started.getScreen(), ink), 4 + 2 + 6 + 1);
    // The default target is the screen only; the background must stay as it was.
    EXPECT_EQ(harness::countPixels(started.getBackground(), ink), 0);
    started.shutDown();
}

} // namespace
