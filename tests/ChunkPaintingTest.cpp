// A new sea-floor chunk painted a step per pass must never show or be read
// differently from one drawn at once: the same frames, the same crashes.
// Nor may the far layer's rows that the near one covers, left unblitted.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "BaseEngine.h"
#include "GameHarness.h"
#include "Harness.h"
#include "IObserver.h"
#include "MyProjectMain.h"
#include "Random.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "WorldProbe.h"

namespace {

// The sessions' private highscore logs go to a folder of this process's
// own; it goes when the tests end, failed or not.
class RemoveTempFolder : public ::testing::Environment {
  public:
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(harness::tempPath("end")).parent_path(),
                                    ignored);
    }
};
const auto* const removeTempFolder = ::testing::AddGlobalTestEnvironment(new RemoveTempFolder);

struct Counter : IObserver {
    void onNotify(IObservable*) override { ++calls; }
    int calls = 0;
};

// Every byte of the surface, top bytes included, eight at a time.
unsigned long long frameHash(SDL_Surface* s) {
    unsigned long long h = 1469598103934665603ULL;
    const size_t words = static_cast<size_t>(s->w) * 4 / 8;
    for (int y = 0; y < s->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (size_t i = 0; i < words; ++i) {
            unsigned long long w;
            std::memcpy(&w, row + i * 8, 8);
            h = (h ^ w) * 0x100000001B3ULL;
            h ^= h >> 29;
        }
        for (size_t i = words * 8; i < static_cast<size_t>(s->w) * 4; ++i)
            h = (h ^ row[i]) * 0x100000001B3ULL;
    }
    return h;
}

SDL_Surface* copyOf(SDL_Surface* s) {
    SDL_Surface* c = harness::makeSurface(s->w, s->h, true);
    for (int y = 0; y < s->h; ++y)
        std::memcpy(static_cast<Uint8*>(c->pixels) + y * c->pitch,
                    static_cast<Uint8*>(s->pixels) + y * s->pitch, s->w * 4);
    return c;
}

// What one pass showed and decided.
struct Frame {
    unsigned long long screen;
    unsigned long long windowUpdates;
    GameState state;
    int points;
    double distance;
};

struct Recording {
    std::vector<Frame> frames;
    // Full copies of the frames in which a new near chunk first came into
    // view, where a late or wrong painting would show first.
    std::vector<SDL_Surface*> firstSights;
    int nearRegenerations = 0;
    int farRegenerations = 0;
    // Passes that ended with a chunk still being painted.
    int passesPainting = 0;
    // Passes in which the near layer covered some of the far one's rows.
    int passesCovered = 0;
    bool paintingWhenTheRunBegan = false;
    ~Recording() {
        for (SDL_Surface* s : firstSights)
            SDL_FreeSurface(s);
    }
};

// The same seeded session and keys either way (spread: chunks painted over
// passes and the far layer's covered rows left alone; else the old way,
// every chunk at once and the far layer whole): the menu until just after
// the first new near chunk (so a run begins while it is being painted and
// jumps it into view), then a run steered up, down, left and right with
// flares, restarted whenever it ends.
void play(bool spread, int passMs, int passCount, Recording& out) {
    GameSession s(41);
    ASSERT_EQ(s.startResult, 0);
    MyProjectMain& g = s.game;
    // The objects' own update rectangles are compared: redrawing only what
    // changed would update what each way of painting leaves changed.
    g.redrawOnlyChanges(false);
    inside(*inside(g).scene.nearTerrain()).paintOverPasses = spread;
    inside(*inside(g).scene.farTerrain()).paintOverPasses = spread;
    if (!spread)
        inside(g).scene.farTerrain()->setCover(nullptr);
    Counter nearNew, farNew;
    inside(g).scene.nearTerrain()->attach(&nearNew);
    inside(g).scene.farTerrain()->attach(&farNew);
    unsigned long long updates = 0;
    g.setWindowUpdateObserver([&](int count, const SDL_Rect* rects) {
        for (int i = 0; i < count; ++i)
            updates = updates * 31 +
                      ((static_cast<unsigned long long>(rects[i].x) * 2003 + rects[i].y) * 2003 +
                       rects[i].w) *
                          2003 +
                      rects[i].h;
    });
    int runFrom = -1;
    bool nextInView = true;
    for (int pass = 0; pass < passCount; ++pass) {
        if (runFrom < 0 && nearNew.calls == 1) {
            runFrom = pass;
            out.paintingWhenTheRunBegan = inside(g).scene.nearTerrain()->chunkPending();
            harness::pushKeyDown('p');
        } else if (pass == runFrom + 1) {
            harness::pushKeyUp('p');
        } else if (runFrom >= 0 && inside(g).flow.state() == GameState::GameOver) {
            harness::pushKeyDown('r');
        } else if (runFrom >= 0) {
            harness::pushKeyUp('r');
            const int at = (pass - runFrom) % 120;
            const int keys[] = {SDLK_RIGHT, SDLK_UP, SDLK_LEFT, SDLK_DOWN};
            if (at % 30 == 0)
                harness::pushKeyDown(keys[at / 30]);
            else if (at % 30 == 12)
                harness::pushKeyUp(keys[at / 30]);
            if (at == 50)
                harness::pushKeyDown('f');
            else if (at == 51)
                harness::pushKeyUp('f');
        }
        updates = 0;
        s.pass(passMs);
        out.frames.push_back({frameHash(g.getScreen()), updates, inside(g).flow.state(),
                              inside(g).rules.run().points, inside(g).rules.run().distance});
        if (inside(g).scene.nearTerrain()->chunkPending() ||
            inside(g).scene.farTerrain()->chunkPending())
            ++out.passesPainting;
        if (inside(*inside(g).scene.farTerrain()).cover &&
            inside(g).scene.nearTerrain()->opaqueFromRow() < g.getHeight())
            ++out.passesCovered;
        const bool inView = inside(*inside(g).scene.nearTerrain()).nextRect.x < g.getWidth();
        if (inView && !nextInView)
            out.firstSights.push_back(copyOf(g.getScreen()));
        nextInView = inView;
    }
    out.nearRegenerations = nearNew.calls;
    out.farRegenerations = farNew.calls;
    g.setWindowUpdateObserver(nullptr);
    inside(g).scene.nearTerrain()->detach(&nearNew);
    inside(g).scene.farTerrain()->detach(&farNew);
}

TEST(ChunkPainting, EveryFrameIsTheFrameOfChunksDrawnAtOnce) {
    // 40 ms passes leave the painting time to end on its own; 100 ms passes
    // bring a chunk into view before that, so drawing finishes it.
    struct Case {
        int passMs;
        int passes;
    } cases[] = {{40, 1200}, {100, 1000}};
    int farRegenerations = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passMs);
        Recording atOnce, spread;
        play(false, c.passMs, c.passes, atOnce);
        play(true, c.passMs, c.passes, spread);
        ASSERT_EQ(atOnce.frames.size(), spread.frames.size());

        std::printf("%d ms passes: %d and %d new chunks, %d passes painting\n", c.passMs,
                    spread.nearRegenerations, spread.farRegenerations, spread.passesPainting);
        EXPECT_GE(spread.nearRegenerations, 6);
        farRegenerations += spread.farRegenerations;
        EXPECT_EQ(spread.nearRegenerations, atOnce.nearRegenerations);
        EXPECT_EQ(spread.farRegenerations, atOnce.farRegenerations);
        EXPECT_TRUE(spread.paintingWhenTheRunBegan);
        EXPECT_GT(spread.passesPainting, 0);
        EXPECT_EQ(atOnce.passesPainting, 0);
        std::printf("%d ms passes: the far layer partly covered in %d of %zu passes\n", c.passMs,
                    spread.passesCovered, spread.frames.size());
        EXPECT_GT(spread.passesCovered, static_cast<int>(spread.frames.size()) / 2);
        EXPECT_EQ(atOnce.passesCovered, 0);

        for (size_t i = 0; i < spread.frames.size(); ++i) {
            const Frame& a = atOnce.frames[i];
            const Frame& b = spread.frames[i];
            ASSERT_EQ(a.screen, b.screen) << "pass " << i;
            ASSERT_EQ(a.windowUpdates, b.windowUpdates) << "pass " << i;
            ASSERT_EQ(a.state, b.state) << "pass " << i;
            ASSERT_EQ(a.points, b.points) << "pass " << i;
            ASSERT_EQ(a.distance, b.distance) << "pass " << i;
        }
        ASSERT_EQ(atOnce.firstSights.size(), spread.firstSights.size());
        EXPECT_GE(spread.firstSights.size(), 3u);
        for (size_t i = 0; i < spread.firstSights.size(); ++i)
            EXPECT_EQ(harness::differences(atOnce.firstSights[i], spread.firstSights[i]), 0) << i;
    }
    EXPECT_GE(farRegenerations, 1);
}

// A layer on a plain engine, painting its new chunks over its updates.
class PaintingLayer : public ::testing::Test {
  protected:
    void SetUp() override {
        harness::initVideo();
        harness::useControlledClock();
        ASSERT_EQ(engine.start("painting", 1100, 750, "", 20), 0);
        Random::seed(12);
    }
    void TearDown() override { engine.shutDown(); }

    // Retires the current chunk; the new next chunk is then being painted.
    void regenerate(Terrain& layer) {
        inside(layer).offset = -inside(layer).chunkWidth;
        layer.update(16);
        ASSERT_TRUE(layer.chunkPending());
    }
    // The new next chunk as drawing it at once gives it.
    int differencesFromAtOnce(Terrain& layer) {
        SDL_Surface* fresh = nullptr;
        EXPECT_TRUE(layer.createChunkSurface(fresh));
        layer.drawChunk(fresh, inside(layer).nextPointY.data());
        const int n = harness::differences(inside(layer).nextSurface, fresh);
        SDL_FreeSurface(fresh);
        return n;
    }

    BaseEngine engine{10};
};

TEST_F(PaintingLayer, PaintingEndsOnItsOwnBeforeTheChunkComesIntoView) {
    struct Case {
        int height;
        Uint32 colour;
        double speed;
    } cases[] = {{400, 0xFF28485D, 70.0}, {600, 0xFF2E6D94, 20.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Terrain layer(&engine, 1100, c.height, c.colour);
        ASSERT_TRUE(layer.initialise());
        inside(layer).speed = c.speed;
        inside(layer).paintOverPasses = true;
        for (int round = 0; round < 3; ++round) {
            regenerate(layer);
            // 16 ms passes, drawn each time, until the chunk would show.
            int passes = 0;
            while (layer.chunkPending() && inside(layer).nextRect.x >= 1100) {
                layer.update(16);
                layer.draw();
                ++passes;
            }
            EXPECT_FALSE(layer.chunkPending()) << "still painting when it came into view";
            EXPECT_GT(passes, 10) << "the work was spread";
            EXPECT_EQ(differencesFromAtOnce(layer), 0);
        }
    }
}

TEST_F(PaintingLayer, DrawingFinishesTheChunkOnlyWhenSomeOfItWouldShow) {
    Terrain layer(&engine, 1100, 400, 0xFF28485D);
    ASSERT_TRUE(layer.initialise());
    inside(layer).paintOverPasses = true;
    regenerate(layer);
    layer.update(16);

    // Out of view: nothing lands, the painting goes on.
    SDL_FillRect(engine.getScreen(), nullptr, 0x101010);
    SDL_Surface* before = copyOf(engine.getScreen());
    inside(layer).nextRect.x = 1100;
    inside(layer).currentRect.x = 2000;
    layer.draw();
    EXPECT_TRUE(layer.chunkPending());
    EXPECT_EQ(harness::differences(engine.getScreen(), before), 0);
    SDL_FreeSurface(before);

    // One column in view: finished first, then drawn.
    inside(layer).nextRect.x = 1099;
    layer.draw();
    EXPECT_FALSE(layer.chunkPending());
    EXPECT_EQ(differencesFromAtOnce(layer), 0);
}

TEST_F(PaintingLayer, AReadReachingTheNextChunkFinishesItFirst) {
    Terrain layer(&engine, 1100, 400, 0xFF28485D);
    ASSERT_TRUE(layer.initialise());
    inside(layer).paintOverPasses = true;
    // After a regeneration at offset -1270 and a 16 ms move the next chunk
    // starts at column trunc(1270 - 1.12) = 1268.
    struct Case {
        int x, w;
        bool finishes;
    } cases[] = {
        {0, 100, false},  {1168, 100, false}, {1169, 100, true}, {1268, 1, true},
        {1500, 40, true}, {1268, 0, false},   {-50, 2000, true}, {1300, -5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        regenerate(layer);
        ASSERT_EQ(static_cast<int>(inside(layer).offset + inside(layer).chunkWidth), 1268);
        layer.finishChunkUnder(c.x, c.w);
        EXPECT_EQ(!layer.chunkPending(), c.finishes);
        if (c.finishes) {
            EXPECT_EQ(differencesFromAtOnce(layer), 0);
        }
        layer.finishChunk();
    }
}

// In a run: the submarine pushed into the next chunk's ground while the
// chunk is still being painted (its surface already cleared, no polygon
// written yet) crashes in that very pass, as with a chunk drawn at once.
TEST(ChunkPaintingInGame, TheSubmarineCrashesIntoAChunkStillBeingPainted) {
    for (bool spread : {false, true}) {
        SCOPED_TRACE(spread);
        GameSession s(9);
        ASSERT_EQ(s.startResult, 0);
        MyProjectMain& g = s.game;
        Terrain& ground = *inside(g).scene.nearTerrain();
        inside(ground).paintOverPasses = spread;
        Counter regenerations;
        ground.attach(&regenerations);
        s.tap(config::keys::play);
        ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
        for (int i = 0; i < 2000 && regenerations.calls == 0; ++i)
            s.pass(16);
        ASSERT_EQ(regenerations.calls, 1);
        // Past the clearing of the reused surface, into the first polygon.
        const int clearing =
            (400 + ChunkPainter::clearRowsPerStep - 1) / ChunkPainter::clearRowsPerStep;
        s.passes(clearing + 1, 16);
        ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
        EXPECT_EQ(ground.chunkPending(), spread);

        // Wholly over the next chunk's columns, low in its ground.
        Submarine& sub = *inside(g).scene.submarine();
        const int nextLeft = static_cast<int>(inside(ground).offset + inside(ground).chunkWidth);
        sub.x = nextLeft + 20;
        sub.y = 750 - sub.getImageSurface()->h - 2;
        sub.currentScreenX = sub.getX();
        sub.currentScreenY = sub.getY();
        sub.markRedrawArea();
        s.pass(16);
        EXPECT_EQ(inside(g).flow.state(), GameState::GameOver);
        EXPECT_FALSE(ground.chunkPending());
        ground.detach(&regenerations);
    }
}

} // namespace
