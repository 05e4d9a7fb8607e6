/*
 * Checks a scrolling terrain layer built from two neighbouring chunks, each a random height
 * profile painted onto its own surface. Most tests put a layer on a plain engine, seed Random,
 * call initialise(), and then set offset through the probe and drive update() by hand. Once the
 * current chunk has scrolled out, the next one takes its place, a new one is generated from the
 * height where that one ends, and observers are notified. The tests at the end repeat this inside
 * a running game, where the engine is also asked to rebuild its object list. A layer without
 * surfaces, before initialise() or after a failure, neither moves nor draws.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BaseEngine.h"
#include "EngineProbe.h"
#include "GameHarness.h"
#include "GameObjectManager.h"
#include "Harness.h"
#include "IObserver.h"
#include "MyProjectMain.h"
#include "Random.h"
#include "Terrain.h"
#include "WorldProbe.h"

namespace {

const int windowWidth = 1100;
const int windowHeight = 750;
const Uint32 nearColour = 0xFF28485D;
// A layer is constructed with its top colour alone, so the body colours are written out here as
// expected results. All four carry full alpha because chunk pixels are compared as whole 32-bit
// values.
const Uint32 nearBody = 0xFF264458;
const Uint32 farColour = 0xFF2E6D94;
const Uint32 farBody = 0xFF2C698F;

// Turns a raw draw from Random::next() into a fraction, 0 giving 0.0 and 32767 giving 1.0, for use
// in the expected profile formulas.
double unit(int r) {
    return r / 32767.0;
}

// The y of a chunk's profile at surface column c (straight between points).
double profileAt(const std::vector<double>& y, double c) {
    // Point 1 lies at column 0 and points are 10 columns apart, so column 25 gives i = 3 and falls
    // halfway between points 3 and 4. Valid only for chunks of 128 segments.
    const int i = static_cast<int>(c / 10.0) + 1;
    if (i >= 129)
        return y[128];
    const double x0 = 10.0 * (i - 1);
    return y[i] + (y[i + 1] - y[i]) * (c - x0) / 10.0;
}

int channel(Uint32 c, int shift) {
    // Returned as a signed int so that closeTo can subtract two channels without wrapping round.
    return static_cast<int>((c >> shift) & 0xFF);
}

::testing::AssertionResult closeTo(Uint32 actual, Uint32 expected) {
    // Compares red, green and blue and ignores alpha. A difference of 2 per channel is allowed
    // because these pixels have been blitted to the screen, where blending or conversion can round
    // them.
    for (int shift : {16, 8, 0})
        if (std::abs(channel(actual, shift) - channel(expected, shift)) > 2)
            return ::testing::AssertionFailure() << std::hex << "0x" << (actual & 0xFFFFFF)
                                                 << " is not close to 0x" << (expected & 0xFFFFFF);
    return ::testing::AssertionSuccess();
}

struct Counter : IObserver {
    void onNotify(IObservable* subject) override {
        ++calls;
        last = subject;
    }
    int calls = 0;
    IObservable* last = nullptr;
};

// A started plain engine; the layers live on it without a game around them.
class TerrainOnEngine : public ::testing::Test {
  protected:
    void SetUp() override {
        harness::initVideo();
        harness::useControlledClock();
        ASSERT_EQ(engine.start("terrain", windowWidth, windowHeight, "", 20), 0);
        // This counter is static and so shared by all layers. It is cleared before and after each
        // test, or a failure armed in one could strike the first surface made in another.
        Terrain::failChunkSurfaces = 0;
    }
    void TearDown() override {
        Terrain::failChunkSurfaces = 0;
        // The layers are locals of the test bodies, so they are already destroyed when the engine
        // they point to shuts down.
        engine.shutDown();
    }
    std::unique_ptr<Terrain> nearLayer(unsigned seed = 1) {
        // The random sequence is shared by the whole program. A test that wants repeatable
        // profiles has to call initialise() before anything else seeds or draws.
        Random::seed(seed);
        auto t = std::make_unique<Terrain>(&engine, windowWidth, 400, nearColour);
        return t;
    }
    std::unique_ptr<Terrain> farLayer(unsigned seed = 1) {
        Random::seed(seed);
        auto t = std::make_unique<Terrain>(&engine, windowWidth, 600, farColour);
        // The constructor leaves the speed at 70, so the slower far layer gets its 20 through the
        // probe.
        inside(*t).speed = 20.0;
        return t;
    }
    BaseEngine engine{50};
};

TEST_F(TerrainOnEngine, ConstructedLayerHoldsNothingAndStaysStill) {
    auto t = nearLayer();
    // One segment is 10 pixels wide: 1100 / 10 = 110. The chunk sizes stay zero until initialise()
    // works them out.
    EXPECT_EQ(inside(*t).segmentCount, 110u);
    EXPECT_EQ(inside(*t).chunkSegments, 0);
    EXPECT_EQ(inside(*t).pointCount, 0);
    EXPECT_FALSE(inside(*t).ready);
    EXPECT_EQ(inside(*t).currentSurface, nullptr);
    EXPECT_EQ(inside(*t).nextSurface, nullptr);
    EXPECT_EQ(inside(*t).offset, -10.0);
    EXPECT_EQ(inside(*t).roughness, 60.0);
    EXPECT_EQ(inside(*t).roughnessDecay, 0.77);
    EXPECT_EQ(inside(*t).speed, 70.0);

    SDL_FillRect(engine.getScreen(), nullptr, 0x101010);
    // At speed 70 a full second would move a ready layer from -10 to -80, so an unchanged offset
    // shows that the update was ignored.
    t->update(1000);
    t->draw();
    EXPECT_EQ(inside(*t).offset, -10.0);
    EXPECT_EQ(harness::countPixels(engine.getScreen(), 0x101010), windowWidth * windowHeight);
}

TEST_F(TerrainOnEngine, ScrollStopsAndRestartsAtItsCruisingSpeed) {
    auto t = nearLayer();
    t->cruiseAt(20.0);
    EXPECT_EQ(inside(*t).speed, 20.0);
    // Stopping sets the speed to 0 but keeps the cruising speed apart from it, so scroll(true) can
    // restore 20 without being told the value again.
    t->scroll(false);
    EXPECT_EQ(inside(*t).speed, 0.0);
    t->scroll(true);
    EXPECT_EQ(inside(*t).speed, 20.0);
}

TEST_F(TerrainOnEngine, ChunkGeometryFollowsTheViewWidth) {
    struct Case {
        Uint32 viewWidth, segments;
        int chunkSegments;
    } cases[] = {{1100, 110, 128}, {1280, 128, 128}, {1290, 129, 256}, {640, 64, 64}};
    for (const Case& c : cases) {
        Terrain t(&engine, c.viewWidth, 400, nearColour);
        ASSERT_TRUE(t.initialise()) << c.viewWidth;
        EXPECT_EQ(inside(t).segmentCount, c.segments);
        EXPECT_EQ(inside(t).chunkSegments, c.chunkSegments);
        EXPECT_EQ(inside(t).pointCount, c.chunkSegments + 2);
        EXPECT_EQ(inside(t).chunkWidth, 10.0 * (c.chunkSegments - 1));
        EXPECT_EQ(inside(t).currentSurface->w, static_cast<int>(inside(t).chunkWidth));
        EXPECT_EQ(inside(t).currentSurface->h, 400);
    }
}

TEST_F(TerrainOnEngine, PointXRunsFromZeroToTheChunkWidthWithDoubledEnds) {
    auto t = nearLayer();
    ASSERT_TRUE(t->initialise());
    ASSERT_EQ(inside(*t).pointX.size(), 130u);
    // Points 0 and 129 repeat the x of the first and last real points. With their y at the layer
    // height they form the two bottom corners that close the shape to be filled.
    EXPECT_EQ(inside(*t).pointX[0], 0.0);
    EXPECT_EQ(inside(*t).pointX[1], 0.0);
    for (int i = 1; i <= 128; ++i)
        EXPECT_EQ(inside(*t).pointX[i], 10.0 * (i - 1)) << i;
    EXPECT_EQ(inside(*t).pointX[128], 1270.0);
    EXPECT_EQ(inside(*t).pointX[129], 1270.0);
    EXPECT_EQ(inside(*t).chunkWidth, 1270.0);
}

TEST_F(TerrainOnEngine, RandomEndsAreDrawnStartFirstThenDisplacedStepByStep) {
    auto t = nearLayer();
    ASSERT_TRUE(t->initialise());
    Random::seed(4242);
    int r[5];
    // The first five draws are recorded, then the same seed is set again so that generateProfile()
    // consumes exactly these values in this order.
    for (int& value : r)
        value = Random::next();

    Random::seed(4242);
    std::vector<double> y(inside(*t).pointCount);
    int top = -1;
    // An end given as 0.0 means "choose one at random"; any other value passed in these tests is
    // taken as the height itself.
    t->generateProfile(y.data(), top, 0.0, 0.0);

    // The ends fall within 60 either side of the middle of the layer: for a height of 400 that is
    // 140 to 260.
    const double start = 400 * 0.5 - 60.0 + unit(r[0]) * 60.0 * 2.0;
    const double end = 400 * 0.5 - 60.0 + unit(r[1]) * 60.0 * 2.0;
    EXPECT_DOUBLE_EQ(y[1], start);
    EXPECT_DOUBLE_EQ(y[128], end);
    EXPECT_EQ(inside(*t).lastEndY, y[128]);
    EXPECT_EQ(y[0], 400.0);
    EXPECT_EQ(y[129], 400.0);
    // The midpoint first, then the quarter points left to right.
    const double a1 = 60.0 * 0.77;
    const double a2 = a1 * 0.77;
    // The midpoint moves by between -a1 and 2 * a1, here -46.2 to 92.4. The range is lopsided, so
    // on average it pushes the ground down the screen. Each halving multiplies the reach by 0.77.
    const double mid = (start + end) * 0.5 + unit(r[2]) * a1 * 3 - a1;
    EXPECT_DOUBLE_EQ(y[64], mid);
    // The quarter points are averaged from the displaced midpoint, so the midpoint must be
    // finished first. Changing the order of the draws would change every profile made from a given
    // seed.
    EXPECT_DOUBLE_EQ(y[32], (start + mid) * 0.5 + unit(r[3]) * a2 * 3 - a2);
    EXPECT_DOUBLE_EQ(y[96], (mid + end) * 0.5 + unit(r[4]) * a2 * 3 - a2);
}

TEST_F(TerrainOnEngine, GivenEndsAreKeptExactly) {
    auto t = farLayer();
    ASSERT_TRUE(t->initialise());
    std::vector<double> y(inside(*t).pointCount);
    int top = -1;

    Random::seed(99);
    const int first = Random::next();
    Random::seed(99);
    // A given start uses up no draw, so the first value of the sequence goes to the random end:
    // between 240 and 360 for a height of 600.
    t->generateProfile(y.data(), top, 287.123456789, 0.0);
    EXPECT_EQ(y[1], 287.123456789);
    EXPECT_DOUBLE_EQ(y[128], 600 * 0.5 - 60.0 + unit(first) * 60.0 * 2.0)
        << "one draw, for the end";
    EXPECT_EQ(inside(*t).lastEndY, y[128]);

    t->generateProfile(y.data(), top, 250.5, 333.25);
    // Compared exactly and not within a tolerance, because neighbouring chunks meet without a step
    // only if the height passed in is kept bit for bit.
    EXPECT_EQ(y[1], 250.5);
    EXPECT_EQ(y[128], 333.25);
    EXPECT_EQ(inside(*t).lastEndY, 333.25);
    EXPECT_EQ(y[0], 600.0);
    EXPECT_EQ(y[129], 600.0);
}

TEST_F(TerrainOnEngine, TopIsTheHighestPointButNeverBelowTheLayer) {
    for (int height : {400, 600}) {
        Terrain t(&engine, windowWidth, height, nearColour);
        ASSERT_TRUE(t.initialise());
        std::vector<double> y(inside(t).pointCount);
        for (unsigned seed = 1; seed <= 150; ++seed) {
            Random::seed(seed);
            int top = -12345;
            t.generateProfile(y.data(), top, 0.0, 0.0);
            // The smallest y is the highest point on the screen. The search starts at the layer
            // height, so it is capped in the same way as top.
            int lowest = height;
            for (int i = 1; i <= 128; ++i)
                lowest = std::min(lowest, static_cast<int>(y[i]));
            ASSERT_LE(top, height) << seed;
            ASSERT_LE(top, lowest) << seed;
            // Only the discarded value at point 1 may lie above the kept
            // profile, by less than its displacement.
            ASSERT_GE(top, lowest - 10) << seed;
        }
        // A profile wholly below the layer leaves top at the layer height.
        int top = -1;
        // Ends 500 below the layer are far enough: the upward displacements are 46.2, 35.6 and so
        // on, each 0.77 of the one before, and together stay under 201, so no point can climb back
        // into view.
        t.generateProfile(y.data(), top, height + 500.0, height + 500.0);
        EXPECT_EQ(top, height);
    }
}

TEST_F(TerrainOnEngine, UpdateRectIsTheFullChunkBandFromTheTopDown) {
    std::unique_ptr<Terrain> layers[] = {nearLayer(5), farLayer(6)};
    for (auto& t : layers) {
        ASSERT_TRUE(t->initialise());
        // Both chunks share one band, so it has to start at the higher of their two tops or the
        // taller chunk would be cut off.
        EXPECT_EQ(inside(*t).top, std::min(inside(*t).currentTop, inside(*t).nextTop));
        SDL_Rect r;
        t->getUpdateRect(&r);
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.w, 1270);
        EXPECT_EQ(r.h, inside(*t).layerHeight - inside(*t).top);
        // The band sits on the bottom of the window. With a layer of 400 and a top of 150 it would
        // be 250 high and start at row 500.
        EXPECT_EQ(r.y, windowHeight - r.h);
        EXPECT_EQ(inside(*t).currentRect.y, r.y);
        EXPECT_EQ(inside(*t).nextRect.h, r.h);
    }
}

TEST_F(TerrainOnEngine, EraseRestoresTheBackgroundOverTheBand) {
    auto t = nearLayer(8);
    ASSERT_TRUE(t->initialise());
    SDL_FillRect(engine.getBackground(), nullptr, 0x00AA00);
    SDL_FillRect(engine.getScreen(), nullptr, 0x0000BB);
    t->erase();
    // The row just above the band must keep the screen's blue, while the band's first and last
    // rows take the background's green, which pins down both edges of the restored area.
    const int bandTop = windowHeight - (400 - inside(*t).top);
    for (int x : {0, 550, windowWidth - 1}) {
        EXPECT_EQ(harness::pixel(engine.getScreen(), x, bandTop - 1) & 0xFFFFFF, 0x0000BBu);
        EXPECT_EQ(harness::pixel(engine.getScreen(), x, bandTop) & 0xFFFFFF, 0x00AA00u);
        EXPECT_EQ(harness::pixel(engine.getScreen(), x, windowHeight - 1) & 0xFFFFFF, 0x00AA00u);
    }
}

// Every column of a chunk surface: transparent above the profile, the top
// colour for 10 rows below it, then the body colour down to the bottom.
void expectChunkHoldsProfile(SDL_Surface* s, const std::vector<double>& y, Uint32 colour,
                             Uint32 body) {
    ASSERT_NE(s, nullptr);
    // Stops after five bad columns, and the break below leaves a column at its first bad row, so a
    // wholly wrong surface does not flood the test output.
    int faults = 0;
    for (int c = 0; c < s->w && faults < 5; ++c) {
        const double yp = profileAt(y, c);
        for (int r = 0; r < s->h; ++r) {
            const Uint32 p = harness::pixel(s, c, r);
            Uint32 expected;
            // For a profile at 200, rows up to 198 must be clear, 202 to 208 the top colour, and
            // 212 onward the body. The rows around the two borders are skipped.
            if (r <= yp - 2)
                expected = 0;
            else if (r >= yp + 2 && r <= yp + 8)
                expected = colour;
            else if (r >= yp + 12)
                expected = body;
            else
                continue; // an edge row, rounded either way
            if (p != expected) {
                ADD_FAILURE() << "column " << c << " row " << r << " profile " << yp << ": 0x"
                              << std::hex << p << " instead of 0x" << expected;
                ++faults;
                break;
            }
        }
    }
}

TEST_F(TerrainOnEngine, ChunkSurfacesHoldTheFilledProfile) {
    for (unsigned seed : {3u, 17u}) {
        auto n = nearLayer(seed);
        ASSERT_TRUE(n->initialise());
        expectChunkHoldsProfile(inside(*n).currentSurface, inside(*n).currentPointY, nearColour,
                                nearBody);
        expectChunkHoldsProfile(inside(*n).nextSurface, inside(*n).nextPointY, nearColour,
                                nearBody);
        auto f = farLayer(seed);
        ASSERT_TRUE(f->initialise());
        expectChunkHoldsProfile(inside(*f).currentSurface, inside(*f).currentPointY, farColour,
                                farBody);
        expectChunkHoldsProfile(inside(*f).nextSurface, inside(*f).nextPointY, farColour, farBody);
    }
}

TEST_F(TerrainOnEngine, DrawBlitsBothChunksAtTheirScrollPositions) {
    auto t = nearLayer(11);
    ASSERT_TRUE(t->initialise());
    inside(*t).offset = -700.0;
    // An update of 0 ms moves nothing but recomputes both rectangles from the offset: the current
    // chunk at -700 and the next at 1270 - 700 = 570.
    t->update(0);
    EXPECT_EQ(inside(*t).currentRect.x, -700);
    EXPECT_EQ(inside(*t).nextRect.x, 570);

    SDL_FillRect(engine.getScreen(), nullptr, 0x101010);
    t->draw();
    const int row0 = windowHeight - 400;
    // The columns 565 and 575 lie on either side of the seam at 570, so a gap or a wrong chunk
    // there would show.
    for (int sx : {0, 300, 565, 575, 900, 1099}) {
        const bool current = sx < 570;
        const std::vector<double>& y = current ? inside(*t).currentPointY : inside(*t).nextPointY;
        // Converts a screen column back to a chunk column: 300 is column 1000 of the current
        // chunk, and 900 is column 330 of the next.
        const double yp = profileAt(y, current ? sx + 700 : sx - 570);
        EXPECT_EQ(harness::pixel(engine.getScreen(), sx, row0 + static_cast<int>(yp) - 3) &
                      0xFFFFFF,
                  0x101010u)
            << sx;
        EXPECT_TRUE(closeTo(harness::pixel(engine.getScreen(), sx, row0 + static_cast<int>(yp) + 5),
                            nearColour))
            << sx;
        // Where the ground is very low, the row 20 below the profile would fall outside the
        // window, so the body colour is checked only where it exists.
        if (yp + 20 < 400) {
            EXPECT_TRUE(closeTo(
                harness::pixel(engine.getScreen(), sx, row0 + static_cast<int>(yp) + 20), nearBody))
                << sx;
        }
    }
    // Nothing above the band is touched.
    const int bandTop = windowHeight - (400 - inside(*t).top);
    for (int y = 0; y < bandTop; ++y)
        for (int x = 0; x < windowWidth; x += 7)
            ASSERT_EQ(harness::pixel(engine.getScreen(), x, y) & 0xFFFFFF, 0x101010u);
}

TEST_F(TerrainOnEngine, RegenerationIsTestedBeforeTheMove) {
    struct Case {
        double offset;
        int elapsed;
        int regenerationsAfterFirst;
        double offsetAfterFirst;
    } cases[] = {
        {-1270.0, 16, 1, -16 * 70.0 / 1000},              // exactly 0.0 triggers
        {-1270.5, 0, 1, 0.0},                             // already past
        {-1269.999, 16, 0, -1269.999 - 16 * 70.0 / 1000}, // carried off now, retired next time
        {-10.0, 16, 0, -10.0 - 16 * 70.0 / 1000},
    };
    for (const Case& c : cases) {
        auto t = nearLayer();
        ASSERT_TRUE(t->initialise());
        Counter counter;
        t->attach(&counter);
        inside(*t).offset = c.offset;
        t->update(c.elapsed);
        EXPECT_EQ(counter.calls, c.regenerationsAfterFirst) << c.offset;
        // A new chunk resets the offset to 0 and drops any overshoot, as with -1270.5, and then
        // the same update moves it on: 16 ms at 70 gives -1.12.
        EXPECT_DOUBLE_EQ(inside(*t).offset, c.offsetAfterFirst) << c.offset;
        EXPECT_EQ(inside(*t).currentRect.x, static_cast<int>(inside(*t).offset));
        EXPECT_EQ(inside(*t).nextRect.x, static_cast<int>(1270.0 + inside(*t).offset));
    }

    auto t = nearLayer();
    ASSERT_TRUE(t->initialise());
    Counter counter;
    t->attach(&counter);
    inside(*t).offset = -1269.999;
    // This update finds 0.001 of the chunk still in view, so it only moves. The next one sees it
    // gone, swaps the chunks and ends at -1.12.
    t->update(16);
    t->update(16);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.last, t.get());
    EXPECT_DOUBLE_EQ(inside(*t).offset, -16 * 70.0 / 1000);
}

TEST_F(TerrainOnEngine, EachNewChunkStartsWhereThePreviousEnds) {
    auto t = nearLayer(23);
    ASSERT_TRUE(t->initialise());
    // The two profiles share their meeting point: the last real point of one chunk is the first of
    // the next.
    EXPECT_EQ(inside(*t).nextPointY[1], inside(*t).currentPointY[128]);
    for (int round = 0; round < 5; ++round) {
        // The surface is remembered by address, since it should be handed over and not repainted.
        // The points need a real copy because the update replaces the contents of nextPointY.
        SDL_Surface* oldNext = inside(*t).nextSurface;
        const std::vector<double> oldNextY = inside(*t).nextPointY;
        const int oldNextTop = inside(*t).nextTop;
        inside(*t).offset = -inside(*t).chunkWidth;
        t->update(100);

        EXPECT_EQ(inside(*t).currentSurface, oldNext);
        EXPECT_EQ(inside(*t).currentPointY, oldNextY);
        EXPECT_EQ(inside(*t).currentTop, oldNextTop);
        EXPECT_EQ(inside(*t).nextPointY[1], inside(*t).currentPointY[128]);
        EXPECT_EQ(inside(*t).lastEndY, inside(*t).nextPointY[128]);
        EXPECT_EQ(inside(*t).top, std::min(inside(*t).currentTop, inside(*t).nextTop));
        EXPECT_DOUBLE_EQ(inside(*t).offset, -7.0);
        EXPECT_EQ(inside(*t).currentRect.x, -7);
        EXPECT_EQ(inside(*t).nextRect.x, 1263);
        SDL_Rect band;
        t->getUpdateRect(&band);
        // A new chunk can change the shared top, so both rectangles have to be fitted again,
        // including that of the chunk that was already on screen.
        EXPECT_EQ(inside(*t).currentRect.y, band.y);
        EXPECT_EQ(inside(*t).nextRect.y, band.y);
        EXPECT_EQ(inside(*t).nextRect.h, band.h);
        expectChunkHoldsProfile(inside(*t).nextSurface, inside(*t).nextPointY, nearColour,
                                nearBody);
    }
}

TEST_F(TerrainOnEngine, SpeedZeroNeitherMovesNorRegenerates) {
    auto t = nearLayer();
    ASSERT_TRUE(t->initialise());
    Counter counter;
    t->attach(&counter);
    inside(*t).speed = 0.0;
    SDL_Surface* current = inside(*t).currentSurface;
    // Eight seconds of updates, which would carry a layer 560 pixels at speed 70.
    for (int i = 0; i < 500; ++i)
        t->update(16);
    EXPECT_EQ(inside(*t).offset, -10.0);
    EXPECT_EQ(inside(*t).currentSurface, current);
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(inside(*t).currentRect.x, -10);
    EXPECT_EQ(inside(*t).nextRect.x, 1260);

    SDL_FillRect(engine.getScreen(), nullptr, 0x101010);
    t->draw();
    // A stopped layer is still drawn: fewer pixels than the full window keep the fill colour.
    EXPECT_LT(harness::countPixels(engine.getScreen(), 0x101010), windowWidth * windowHeight);
}

TEST_F(TerrainOnEngine, APlainEngineHasNoListToRebuild) {
    auto t = farLayer();
    ASSERT_TRUE(t->initialise());
    inside(engine).objectListChanged = 0;
    inside(*t).offset = -1270.0;
    t->update(16);
    // Ending at -0.32 proves that the chunk really was replaced, so the unchanged flag below is
    // not just the result of nothing having happened.
    EXPECT_DOUBLE_EQ(inside(*t).offset, -16 * 20.0 / 1000);
    EXPECT_EQ(inside(engine).objectListChanged, 0);
}

TEST_F(TerrainOnEngine, ASurfaceThatCannotBeMadeLeavesTheLayerInert) {
    auto t = nearLayer();
    Terrain::failChunkSurfaces = 1;
    EXPECT_FALSE(t->initialise());
    // The armed failure is used up by the attempt, which lets the second initialise() below
    // succeed.
    EXPECT_EQ(Terrain::failChunkSurfaces, 0);
    EXPECT_FALSE(inside(*t).ready);
    EXPECT_EQ(inside(*t).currentSurface, nullptr);
    EXPECT_EQ(inside(*t).nextSurface, nullptr);

    // A later initialise can still bring it up.
    EXPECT_TRUE(t->initialise());
    Counter counter;
    t->attach(&counter);
    inside(*t).offset = -1270.0;
    Terrain::failChunkSurfaces = 1;
    t->update(16);
    // A failure while replacing a chunk gives up both surfaces, including the one that was still
    // good, so the layer is either complete or wholly inert.
    EXPECT_FALSE(inside(*t).ready);
    EXPECT_EQ(inside(*t).currentSurface, nullptr);
    EXPECT_EQ(inside(*t).nextSurface, nullptr);
    EXPECT_EQ(counter.calls, 0) << "no chunk to spawn along";

    const double offset = inside(*t).offset;
    SDL_FillRect(engine.getScreen(), nullptr, 0x101010);
    for (int i = 0; i < 10; ++i) {
        t->update(16);
        t->draw();
    }
    EXPECT_EQ(inside(*t).offset, offset);
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(harness::countPixels(engine.getScreen(), 0x101010), windowWidth * windowHeight);
    SDL_FillRect(engine.getBackground(), nullptr, 0x202020);
    // Erasing still works on an inert layer, so what it had painted earlier does not stay on the
    // screen.
    t->erase();
    EXPECT_EQ(harness::pixel(engine.getScreen(), 10, windowHeight - 1) & 0xFFFFFF, 0x202020u);
}

// In the real game: notification first, then the list rebuild.
struct RebuildProbe : IObserver {
    explicit RebuildProbe(BaseEngine& engine) : engine(engine) {}
    void onNotify(IObservable*) override {
        ++calls;
        // Samples the flag at the moment of the call. A 0 here followed by a 1 after the update
        // proves the order, and -1 would mean that the probe was never called.
        listChangedAtNotify = inside(engine).objectListChanged;
    }
    BaseEngine& engine;
    int calls = 0;
    int listChangedAtNotify = -1;
};

TEST(TerrainInGame, NotifiesObserversThenAsksForOneListRebuild) {
    GameSession session(3);
    ASSERT_EQ(session.startResult, 0);
    MyProjectMain& game = session.game;
    ASSERT_NE(inside(game).scene.nearTerrain(), nullptr);
    ASSERT_TRUE(inside(*inside(game).scene.nearTerrain()).ready);
    ASSERT_EQ(inside(game).scene.nearTerrain()->observers.size(), 1u) << "the item manager";

    RebuildProbe probe(game);
    inside(game).scene.nearTerrain()->attach(&probe);
    inside(game).objectListChanged = 0;
    inside(*inside(game).scene.nearTerrain()).offset = -1270.0;
    inside(game).scene.nearTerrain()->update(16);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.listChangedAtNotify, 0);
    EXPECT_EQ(inside(game).objectListChanged, 1);
    // The probe is destroyed before the session, so it must be detached or the layer would keep a
    // pointer to a dead object.
    inside(game).scene.nearTerrain()->detach(&probe);

    // The far layer has nobody to tell but still asks for the rebuild.
    ASSERT_TRUE(inside(game).scene.farTerrain()->observers.empty());
    // Cleared again because the near layer has just set it; otherwise the check on the far layer
    // would pass without it doing anything.
    inside(game).objectListChanged = 0;
    inside(*inside(game).scene.farTerrain()).offset = -1270.0;
    inside(game).scene.farTerrain()->update(16);
    EXPECT_EQ(inside(game).objectListChanged, 1);
    // The speed is read from the layer itself, so the test does not depend on what the game sets
    // it to.
    EXPECT_DOUBLE_EQ(inside(*inside(game).scene.farTerrain()).offset,
                     -16 * inside(*inside(game).scene.farTerrain()).speed / 1000);
}

TEST(TerrainInGame, TheMenuLoopMovesOnToANewChunkOnceTheFirstHasPassed) {
    GameSession session(5);
    ASSERT_EQ(session.startResult, 0);
    Terrain& near = *inside(session.game).scene.nearTerrain();
    RebuildProbe probe(session.game);
    near.attach(&probe);
    // 1260 pixels at 70 pixels per second, 7 pixels per 100 ms pass.
    session.passes(170, 100);
    // 170 passes cover 1190 pixels, 70 short of the 1260 that remain from offset -10. The 20
    // passes that follow bring the total to 1330, past the end of the first chunk but far from the
    // end of a second.
    EXPECT_EQ(probe.calls, 0);
    session.passes(20, 100);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(inside(near).nextPointY[1], inside(near).currentPointY[128]);
    near.detach(&probe);
}

TEST(TerrainInGame, ALayerThatLosesItsSurfacesDuringARunIsHarmless) {
    GameSession session(7);
    ASSERT_EQ(session.startResult, 0);
    session.tap(SDLK_p);
    ASSERT_EQ(inside(session.game).flow.state(), GameState::Playing);
    Terrain::failChunkSurfaces = 1;
    session.passes(40, 16);
    // This test runs without the fixture that clears the counter, so it does so itself.
    Terrain::failChunkSurfaces = 0;
    Terrain& near = *inside(session.game).scene.nearTerrain();
    EXPECT_FALSE(inside(near).ready);
    EXPECT_EQ(inside(near).currentSurface, nullptr);
    EXPECT_EQ(inside(near).nextSurface, nullptr);
    // Keeps the game running with the near layer inert, to show that updating and drawing cope
    // with it and that the far layer is unaffected.
    session.passes(40, 16);
    EXPECT_TRUE(inside(*inside(session.game).scene.farTerrain()).ready);
}

} // namespace
