// A pass that redraws only what changed must leave every byte of the screen
// as a pass that redraws everything: the same scripted minute, played once
// each way, is compared screen by screen after every pass, through the
// menu, the help and keys panels, play with items, a pause, a crash and a
// restart, and through run after run. It must also put fewer pixels on the
// window: in the menu, less than half.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AdditionSettings.h"
#include "ChangedRegion.h"
#include "GameHarness.h"
#include "KeyTimeline.h"

namespace {

constexpr int kPassMs = 16;
constexpr int kPasses = 3000;

// Every colour of the screen. The 32-bit screen's unused top byte is left
// out: no window or page shows it, and no blend reads it back.
unsigned long long screenHash(SDL_Surface* s) {
    unsigned long long h = 1469598103934665603ULL;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        const Uint32* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            h = (h ^ (row[x] & 0x00FFFFFFu)) * 1099511628211ULL;
    }
    SDL_UnlockSurface(s);
    return h;
}

struct Played {
    std::vector<unsigned long long> screens;
    long long updatedPixels = 0;
    long long menuUpdatedPixels = 0;
    int overPasses = 0;
};

// Keys pushed before pass `pass`; the game tells whether a run is over.
using Script = void (*)(int pass, const MyProjectMain& game);

// The menu, the help and keys panels, a run with flares and a pause, a
// dive onto the sea floor, a restart, the menu again.
KeyTimeline everyState() {
    KeyTimeline t;
    t.tap(300, 'h');
    t.tap(360, 'h');
    t.tap(400, 'k');
    t.tap(430, SDLK_DOWN);
    t.tap(460, SDLK_DOWN);
    t.tap(490, SDLK_ESCAPE);
    t.tap(520, 'p');
    t.hold(560, 800, SDLK_RIGHT);
    t.tap(820, 'f');
    t.hold(850, 900, SDLK_UP);
    t.tap(1000, 'p');
    t.tap(1100, 'p');
    t.hold(1200, 1500, SDLK_LEFT);
    t.tap(1550, 'f');
    t.hold(1600, 2100, SDLK_DOWN);
    t.tap(2300, 'r');
    t.hold(2350, 2600, SDLK_RIGHT);
    t.tap(2700, 'm');
    t.tap(2800, 'p');
    return t;
}

void scripted(int pass, const MyProjectMain&) {
    static const KeyTimeline keys = everyState();
    keys.forPass(pass, [](bool down, int key) {
        down ? harness::pushKeyDown(key) : harness::pushKeyUp(key);
    });
}

// Runs after runs: the arrows in turn, a flare now and then, a restart as
// soon as a run is over (crashes, mines and torpedoes come often).
void restless(int pass, const MyProjectMain& game) {
    if (pass == 40)
        harness::pushKeyDown('p');
    else if (pass == 41)
        harness::pushKeyUp('p');
    if (pass < 42)
        return;
    if (game.getState() == GameState::GameOver && pass % 2 == 0) {
        harness::pushKeyDown('r');
        return;
    }
    harness::pushKeyUp('r');
    const int at = pass % 100;
    const int keys[] = {SDLK_DOWN, SDLK_RIGHT, SDLK_UP, SDLK_LEFT};
    if (at % 25 == 0)
        harness::pushKeyDown(keys[at / 25]);
    else if (at % 25 == 15)
        harness::pushKeyUp(keys[at / 25]);
    if (at == 60)
        harness::pushKeyDown('f');
    else if (at == 61)
        harness::pushKeyUp('f');
}

Played play(bool onlyChanges, unsigned seed, Script script, bool additions) {
    GameSession s(seed);
    EXPECT_EQ(s.startResult, 0);
    MyProjectMain& g = s.game;
    if (additions) {
        // Every addition at every run: prompts, warning, bursts, "+1".
        AdditionSettings all;
        all.prompts = AdditionSettings::Prompts::Always;
        g.useAdditions(all);
    }
    g.redrawOnlyChanges(onlyChanges);
    Played out;
    bool inMenu = true;
    g.setWindowUpdateObserver([&](int count, const SDL_Rect* rects) {
        for (int i = 0; i < count; ++i) {
            out.updatedPixels += static_cast<long long>(rects[i].w) * rects[i].h;
            if (inMenu)
                out.menuUpdatedPixels += static_cast<long long>(rects[i].w) * rects[i].h;
        }
    });
    for (int pass = 0; pass < kPasses; ++pass) {
        script(pass, g);
        inMenu = g.getState() == GameState::Menu && pass >= 30;
        s.pass(kPassMs);
        out.screens.push_back(screenHash(g.getScreen()));
        if (g.getState() == GameState::GameOver)
            ++out.overPasses;
    }
    g.setWindowUpdateObserver(nullptr);
    return out;
}

} // namespace

TEST(ChangedParts, RedrawingOnlyWhatChangedLeavesEveryPassAsAWholeRedraw) {
    struct Case {
        const char* name;
        unsigned seed;
        Script script;
        bool additions;
    } cases[] = {{"every state", 20240611, scripted, false},
                 {"run after run", 77, restless, false},
                 {"every state, with the additions", 20240611, scripted, true},
                 {"run after run, with the additions", 77, restless, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Played whole = play(false, c.seed, c.script, c.additions);
        const Played changes = play(true, c.seed, c.script, c.additions);
        ASSERT_EQ(whole.screens.size(), changes.screens.size());
        for (size_t i = 0; i < whole.screens.size(); ++i)
            ASSERT_EQ(whole.screens[i], changes.screens[i])
                << "first different screen at pass " << i;
        EXPECT_GT(whole.overPasses, 0) << "no run ended";
        EXPECT_LT(changes.updatedPixels, whole.updatedPixels);
        // The menu's floors scroll under a still panel and status bar.
        if (c.script == scripted) {
            EXPECT_LT(changes.menuUpdatedPixels * 2, whole.menuUpdatedPixels)
                << changes.menuUpdatedPixels << " of " << whole.menuUpdatedPixels;
        }
    }
}

TEST(ChangedParts, RegionPiecesAreDisjointAndCoverWhatWasAdded) {
    struct Case {
        std::vector<SDL_Rect> added;
        // How many pieces, where it is known; -1 where not.
        int pieces;
    };
    const std::vector<Case> cases = {
        {{{10, 10, 20, 20}}, 1},
        {{{0, 0, 50, 10}, {20, 5, 50, 20}}, 3},                 // overlapping
        {{{0, 0, 10, 10}, {10, 0, 10, 10}, {30, 0, 5, 10}}, 2}, // touching, apart
        {{{-5, -5, 20, 20}, {95, 95, 20, 20}}, 2},              // cut to the screen
        {{{0, 0, 100, 1}, {0, 1, 100, 1}, {0, 2, 40, 1}}, 2},   // rows of a floor
        {{{10, 10, 0, 5}}, 0},                                  // empty
        // A column goes on as one piece beside another that ends or changes.
        {{{0, 0, 10, 60}, {50, 0, 10, 20}, {40, 20, 30, 20}}, 3},
        {{{0, 40, 10, 60}, {50, 0, 10, 50}, {20, 10, 10, 80}, {70, 70, 30, 30}}, 4},
    };
    const std::vector<SDL_Rect> asked = {{5, 5, 30, 30}, {0, 50, 100, 50}, {45, 15, 10, 70}};
    for (const Case& c : cases) {
        ChangedRegion region;
        region.startEmpty();
        for (const SDL_Rect& r : c.added)
            region.add(r);
        region.build(100, 100);
        std::vector<int> inPieces(100 * 100, 0), inAdded(100 * 100, 0);
        for (const SDL_Rect& p : region.pieces())
            for (int y = p.y; y < p.y + p.h; ++y)
                for (int x = p.x; x < p.x + p.w; ++x)
                    ++inPieces[y * 100 + x];
        for (const SDL_Rect& r : c.added)
            for (int y = std::max<int>(r.y, 0); y < std::min(r.y + r.h, 100); ++y)
                for (int x = std::max<int>(r.x, 0); x < std::min(r.x + r.w, 100); ++x)
                    inAdded[y * 100 + x] = 1;
        EXPECT_EQ(inPieces, inAdded);
        if (c.pieces >= 0) {
            EXPECT_EQ(region.pieces().size(), static_cast<size_t>(c.pieces));
        }
        // By their top edge, which forEachIn relies on.
        for (size_t i = 1; i < region.pieces().size(); ++i)
            EXPECT_LE(region.pieces()[i - 1].y, region.pieces()[i].y);
        // forEachIn hands out each covered pixel of a rectangle once.
        for (const SDL_Rect& a : asked) {
            std::vector<int> inPart(100 * 100, 0);
            region.forEachIn(a, [&](const SDL_Rect& p) {
                for (int y = p.y; y < p.y + p.h; ++y)
                    for (int x = p.x; x < p.x + p.w; ++x)
                        ++inPart[y * 100 + x];
            });
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x) {
                    const bool inside = x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
                    EXPECT_EQ(inPart[y * 100 + x], inside ? inAdded[y * 100 + x] : 0);
                }
        }
    }
}
