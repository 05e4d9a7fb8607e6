// The main loop: event dispatch, the default step pacing, the two render
// paths and the window-update bookkeeping, driven one pass at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BaseEngine.h"
#include "DisplayableObject.h"
#include "EngineProbe.h"
#include "Harness.h"
#include "InputEvent.h"

namespace {

using Log = std::vector<std::string>;

// Logs handler calls in order, so a test can compare a whole pass as one sequence. The input
// handlers stop at the log, while gameStep and render log first and then run the BaseEngine
// version. That is why "step" stands before the object updates and "render" before the erases and
// draws.
class ProbeEngine : public BaseEngine {
  public:
    ProbeEngine() : BaseEngine(50) {}
    using BaseEngine::setObjects;
    // Probes write here through a stored pointer, so engine and object calls share one order.
    // Tests clear the log in place.
    Log calls;
    std::function<void(int)> pressHook;

    void onKeyPressed(int key) override {
        calls.push_back("press " + std::to_string(key));
        if (pressHook)
            pressHook(key);
    }
    void onKeyReleased(int key) override { calls.push_back("release " + std::to_string(key)); }
    void onMouseMoved(int x, int y) override {
        calls.push_back("move " + std::to_string(x) + "," + std::to_string(y));
    }
    void onMouseButtonPressed(int b, int x, int y) override {
        calls.push_back("down " + std::to_string(b) + " " + std::to_string(x) + "," +
                        std::to_string(y));
    }
    void onMouseButtonReleased(int b, int x, int y) override {
        calls.push_back("up " + std::to_string(b) + " " + std::to_string(x) + "," +
                        std::to_string(y));
    }
    void onFocusChanged(bool gained, int what) override {
        calls.push_back("focus " + std::to_string(gained) + " " + std::to_string(what));
    }
    void onInput(const InputEvent& input) override {
        calls.push_back("input " + std::to_string(static_cast<int>(input.kind)));
    }
    void gameStep() override {
        calls.push_back("step");
        BaseEngine::gameStep();
    }
    void render() override {
        calls.push_back("render");
        BaseEngine::render();
    }
};

// An object that logs what the engine asks of it and reports a fixed
// update rectangle.
class Probe : public DisplayableObject {
  public:
    // The log must outlive the object, which keeps the bare pointer. The default report is one
    // pixel inside the window, so it survives the cut to the window.
    Probe(BaseEngine* engine, Log* log, std::string name, SDL_Rect report = {0, 0, 1, 1})
        : DisplayableObject(engine), log(log), name(std::move(name)), report(report) {}
    ~Probe() override {
        if (deaths)
            ++*deaths;
    }
    // Paints nothing, so pixel counts in tests with probes see the background copies alone. The
    // hook runs inside the engine's draw walk.
    void draw() override {
        log->push_back("draw " + name);
        if (onDraw)
            onDraw();
    }
    void erase() override { log->push_back("erase " + name); }
    void update(int time) override {
        log->push_back("update " + name + " " + std::to_string(time));
        if (onUpdate)
            onUpdate();
    }
    void getUpdateRect(SDL_Rect* out) const override { *out = report; }

    Log* log;
    std::string name;
    SDL_Rect report;
    int* deaths = nullptr;
    std::function<void()> onUpdate;
    std::function<void()> onDraw;
};

// Joins the rectangles in list order: {1,2,3,4} and {10,20,30,40} give "(1,2,3,4)(10,20,30,40)".
// An empty list gives an empty string.
std::string describe(const std::vector<SDL_Rect>& rects) {
    std::string s;
    for (const auto& r : rects)
        s += "(" + std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.w) +
             "," + std::to_string(r.h) + ")";
    return s;
}

// A type other than SDL_MOUSEMOTION is filled in as a button event, so pass just motion and button
// types. Coordinates go through Uint16, so -1 would become 65535.
void pushEvent(Uint8 type, int x, int y, int button = 0) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.type = type;
        e.motion.x = static_cast<Uint16>(x);
        e.motion.y = static_cast<Uint16>(y);
    } else {
        e.button.type = type;
        e.button.button = static_cast<Uint8>(button);
        e.button.x = static_cast<Uint16>(x);
        e.button.y = static_cast<Uint16>(y);
    }
    SDL_PushEvent(&e);
}

// Drives a started 120 x 90 engine by hand. A test sets the clock, queues events or lists probes,
// runs a pass, then compares engine.calls (what ran, in order) with updates (what was sent to the
// window). The clock starts at 1000; settle moves it to 1016 and the next default pass to 1032,
// which is where the times in the expected logs come from.
class EngineLoop : public ::testing::Test {
  protected:
    static constexpr int W = 120;
    static constexpr int H = 90;

    void SetUp() override {
        harness::initVideo();
        harness::useControlledClock();
        harness::setTicks(1000);
        harness::drainEvents();
        ASSERT_EQ(engine.start("Engine test", W, H, "", 20), 0);
        // An update with count 0 still adds an empty vector, so a test can tell an update without
        // rectangles from no update at all.
        engine.setWindowUpdateObserver([this](int count, const SDL_Rect* rects) {
            updates.emplace_back(rects, rects + count);
        });
    }
    void TearDown() override {
        engine.shutDown();
        harness::drainEvents();
    }

    // Lists the given objects (the engine owns them from now on).
    void list(std::initializer_list<DisplayableObject*> items) {
        engine.destroyObjects();
        for (DisplayableObject* item : items)
            inside(engine).adopt(item);
    }

    // Returns a bare pointer that needs an owner: hand it to list or adopt, or delete it in the
    // test.
    Probe* probe(const std::string& name, SDL_Rect report = {0, 0, 1, 1}) {
        return new Probe(&engine, &engine.calls, name, report);
    }

    // Runs the first (whole-screen) pass and forgets what it logged.
    void settle() {
        // A fresh engine has a whole redraw pending. A test of the changes-only path has to spend
        // it first, or its own pass would update the whole window.
        harness::advance(16);
        engine.runPass();
        engine.calls.clear();
        updates.clear();
    }

    // The default 16 ms is longer than the 10 ms step interval, so objects are due for an update
    // in each such pass. The result is false when a quit event ended the pass.
    bool pass(int ms = 16) {
        harness::advance(ms);
        return engine.runPass();
    }

    ProbeEngine engine;
    std::vector<std::vector<SDL_Rect>> updates;
};

// ---- Events ----

TEST_F(EngineLoop, ClosingTheWindowEndsThePassAtThatEvent) {
    CLASSIC_SDL_ONLY("its event queue (sdl12-compat adds focus and expose events of its own)");
    harness::pushKeyDown(SDLK_a);
    harness::pushQuit();
    harness::pushKeyDown(SDLK_b);
    EXPECT_FALSE(pass());
    EXPECT_EQ(engine.calls, (Log{"press 97"}));

    // The b key must still be queued: the pass stops polling at the quit and leaves the rest
    // alone, with no step or render either.
    SDL_Event left;
    ASSERT_EQ(SDL_PollEvent(&left), 1);
    EXPECT_EQ(left.type, SDL_KEYDOWN);
    EXPECT_EQ(left.key.keysym.sym, SDLK_b);

    engine.calls.clear();
    harness::pushQuit();
    EXPECT_EQ(engine.run(), 0);
    EXPECT_EQ(engine.calls, Log{});
}

TEST_F(EngineLoop, FocusChangesReachTheHandlerInQueueOrder) {
    // The mask is logged as a plain number: mouse focus 1 plus input focus 2 gives 3, and active
    // gives 4.
    harness::pushFocus(false, SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS);
    harness::pushKeyDown(SDLK_a);
    harness::pushFocus(true, SDL_APPACTIVE);
    EXPECT_TRUE(pass());
    EXPECT_EQ(engine.calls, (Log{"focus 0 3", "press 97", "focus 1 4", "step", "render"}));
}

// Each event reaches one slot: keys and the pointer their own, only what no
// slot takes (a platform's injected input) the input slot.
TEST_F(EngineLoop, EachEventReachesTheGameThroughOneSlot) {
    harness::pushKeyDown(SDLK_a);
    pushEvent(SDL_MOUSEMOTION, 3, 4);
    harness::pushKeyUp(SDLK_a);
    InputEvent::pushUser(InputEvent::userPadLost, 0, 0);
    EXPECT_TRUE(pass());
    const std::string padLost = std::to_string(static_cast<int>(InputEvent::Kind::PadLost));
    EXPECT_EQ(engine.calls,
              (Log{"press 97", "move 3,4", "release 97", "input " + padLost, "step", "render"}));
}

TEST_F(EngineLoop, ExitCodeSetMidQueueStillFinishesThePass) {
    // The exit code is set while b is still queued. The b key, the step and the render follow all
    // the same, so the code takes effect after the pass, unlike a quit event.
    engine.pressHook = [this](int key) {
        if (key == SDLK_a)
            inside(engine).exitCode = 0;
    };
    harness::pushKeyDown(SDLK_a);
    harness::pushKeyDown(SDLK_b);
    EXPECT_EQ(engine.run(), 0);
    EXPECT_EQ(engine.calls, (Log{"press 97", "press 98", "step", "render"}));
}

TEST_F(EngineLoop, KeyCodesReachTheHandlersButOnlyTheTableIsRecorded) {
    // 323 is the last index of the key table and 324 the first beyond it. Codes outside still
    // reach the handlers but must not be written to the table.
    const int codes[] = {SDLK_LEFT, 0, 323, 324, 400};
    for (int code : codes) {
        engine.calls.clear();
        harness::pushKeyDown(code);
        pass();
        EXPECT_EQ(engine.calls.front(), "press " + std::to_string(code));
        EXPECT_EQ(engine.keyState(code), code < 324 ? 1 : 0) << code;
        harness::pushKeyUp(code);
        pass();
        // The log runs on from the press pass: press, step and render take entries 0 to 2, so the
        // release is entry 3.
        EXPECT_EQ(engine.calls[3], "release " + std::to_string(code));
        EXPECT_EQ(engine.keyState(code), 0) << code;
    }
    EXPECT_EQ(engine.keyState(-1), 0);
    EXPECT_EQ(engine.keyState(-2147483647 - 1), 0);
    EXPECT_EQ(engine.keyState(324), 0);

    harness::pushKeyDown(323);
    pass();
    EXPECT_EQ(inside(engine).keyStates[323], 1);
    EXPECT_EQ(engine.keyState(323), 1);
}

TEST_F(EngineLoop, KeyStatesAreGoneAfterShutDown) {
    harness::pushKeyDown(SDLK_UP);
    pass();
    ASSERT_EQ(engine.keyState(SDLK_UP), 1);
    // TearDown calls shutDown again, so the engine has to bear a second call. Without the table,
    // keyState has to answer 0 rather than index a null pointer.
    engine.shutDown();
    EXPECT_EQ(inside(engine).keyStates, nullptr);
    EXPECT_EQ(engine.keyState(SDLK_UP), 0);
}

TEST_F(EngineLoop, MouseEventsStorePositionsAndReachTheHandlers) {
    // Three different positions show that motion, press and release keep separate pairs: the later
    // button events leave mouseX and mouseY at 7,8.
    pushEvent(SDL_MOUSEMOTION, 7, 8);
    pushEvent(SDL_MOUSEBUTTONDOWN, 3, 4, SDL_BUTTON_LEFT);
    pushEvent(SDL_MOUSEBUTTONUP, 5, 6, SDL_BUTTON_RIGHT);
    pass();
    EXPECT_EQ(engine.calls, (Log{"move 7,8", "down 1 3,4", "up 3 5,6", "step", "render"}));
    EXPECT_EQ(inside(engine).mouseX, 7);
    EXPECT_EQ(inside(engine).mouseY, 8);
    EXPECT_EQ(inside(engine).mouseDownX, 3);
    EXPECT_EQ(inside(engine).mouseDownY, 4);
    EXPECT_EQ(inside(engine).mouseUpX, 5);
    EXPECT_EQ(inside(engine).mouseUpY, 6);
}

TEST_F(EngineLoop, PassTimeComesFromTheTickSource) {
    harness::setTicks(123456);
    engine.runPass();
    EXPECT_EQ(inside(engine).currentTime, 123456);
    EXPECT_EQ(engine.gameTime(), 123456);
}

// ---- Default step pacing ----

TEST_F(EngineLoop, DefaultStepUpdatesAtMostEveryTenMilliseconds) {
    list({probe("a")});
    // The next step is due 10 ms after the last one that ran, not on a fixed grid. After 2025 it
    // is due at 2035, so 2034 is too early and 2035 is on time; that step then leaves nextStepTime
    // at 2045.
    struct Step {
        Uint32 time;
        bool updates;
    };
    const Step steps[] = {{2000, true},  {2009, false}, {2025, true},
                          {2034, false}, {2035, true},  {2036, false}};
    for (const auto& s : steps) {
        engine.calls.clear();
        harness::setTicks(s.time);
        engine.runPass();
        bool updated = false;
        for (const auto& c : engine.calls)
            if (c == "update a " + std::to_string(s.time))
                updated = true;
        EXPECT_EQ(updated, s.updates) << "at " << s.time;
    }
    EXPECT_EQ(inside(engine).nextStepTime, 2045);
}

// The tick count passes the int sign after 24.8 days and wraps after 49.7;
// the pacing goes on through both as anywhere else.
TEST_F(EngineLoop, DefaultStepPacingGoesOnThroughTheSignChangeAndTheWrap) {
    list({probe("a")});
    // Both edges lie 16 ms after the base, between offsets 10 and 19. The step at 10 makes the
    // next one due at 20, so 19 must hold back although the count has just turned negative or
    // restarted at 3.
    for (Uint32 base : {0x7FFFFFF0u, 0xFFFFFFF0u}) {
        struct Step {
            Uint32 offset;
            bool updates;
        };
        // The first step of a clock far from the last one is due at once.
        const Step steps[] = {{0, true},  {9, false},  {10, true}, {19, false},
                              {25, true}, {34, false}, {35, true}, {600, true}};
        for (const auto& s : steps) {
            engine.calls.clear();
            const Uint32 time = base + s.offset;
            harness::setTicks(time);
            engine.runPass();
            bool updated = false;
            for (const auto& c : engine.calls)
                if (c == "update a " + std::to_string(static_cast<int>(time)))
                    updated = true;
            EXPECT_EQ(updated, s.updates) << "at " << base << " + " << s.offset;
        }
    }
}

// ---- Render paths ----

TEST_F(EngineLoop, FirstPassRedrawsAndUpdatesTheWholeWindow) {
    SDL_FillRect(engine.getScreen(), nullptr, 0);
    pass();
    EXPECT_EQ(harness::countPixels(engine.getScreen(), 0xFFFF00), W * H);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(describe(updates[0]), "(0,0,120,90)");
    EXPECT_FALSE(inside(engine).redrawNeeded);
    EXPECT_FALSE(inside(engine).wholeRedrawNeeded);
}

TEST_F(EngineLoop, FirstFrameTasksRunOnceRightAfterThePassThatFirstUpdatesTheWindow) {
    // A pass that draws nothing shows no frame: the task waits.
    inside(engine).redrawNeeded = false;
    // The inner task is queued while the outer one runs and has to wait for the following pass.
    // Running it at once would put both entries in the same log.
    engine.afterFirstFrame([this] {
        engine.calls.push_back("task");
        engine.afterFirstFrame([this] { engine.calls.push_back("queued by the task"); });
    });
    pass();
    EXPECT_EQ(engine.calls, (Log{"step", "render"}));
    engine.calls.clear();
    inside(engine).redrawNeeded = true;
    pass();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(engine.calls, (Log{"step", "render", "task"}));
    engine.calls.clear();
    // No redraw is requested here: once the first frame has been shown, a task needs just the end
    // of a pass.
    pass();
    EXPECT_EQ(engine.calls, (Log{"step", "render", "queued by the task"}));
    engine.calls.clear();
    pass();
    EXPECT_EQ(engine.calls, (Log{"step", "render"}));
}

TEST_F(EngineLoop, NothingIsDrawnWithoutARedrawRequest) {
    settle();
    list({probe("a")});
    SDL_FillRect(engine.getScreen(), nullptr, 0);
    inside(engine).redrawNeeded = false;
    // This flag says how to redraw, not whether to. Without redrawNeeded it stays pending, and the
    // second pass below then takes the whole-window path.
    inside(engine).wholeRedrawNeeded = true;
    pass();
    EXPECT_TRUE(updates.empty());
    EXPECT_EQ(harness::countPixels(engine.getScreen(), 0), W * H);
    EXPECT_EQ(engine.calls, (Log{"step", "update a 1032", "render"}));

    inside(engine).redrawNeeded = true;
    pass();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(describe(updates[0]), "(0,0,120,90)");
    EXPECT_EQ(harness::countPixels(engine.getScreen(), 0xFFFF00), W * H);
}

TEST_F(EngineLoop, ChangesOnlyPassErasesDrawsThenUpdatesTheReportedAreas) {
    settle();
    list({probe("a", {1, 2, 3, 4}), probe("b", {10, 20, 30, 40})});
    inside(engine).redrawNeeded = true;
    pass();
    // Both erases come before the first draw, since an erase after a neighbour's draw could wipe
    // part of it.
    EXPECT_EQ(engine.calls, (Log{"step", "update a 1032", "update b 1032", "render", "erase a",
                                 "erase b", "draw a", "draw b"}));
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(describe(updates[0]), "(1,2,3,4)(10,20,30,40)");
    EXPECT_EQ(inside(engine).updateRectCount, 0);
}

// The window only accepts areas inside it: rectangles are cut to the window
// and empty ones left out.
TEST_F(EngineLoop, UpdateRectanglesAreCutToTheWindow) {
    settle();
    struct Case {
        SDL_Rect report;
        const char* expected;
    };
    // The cut works on the edges. {-100, 10, 1270, 30} spans x -100 to 1170 and becomes 0 to 120.
    // {-20, 5, 20, 5} ends exactly at x 0, so nothing is left and it is dropped. {-1, -1, 0, 0} is
    // what an object reports before its first markRedrawArea.
    const Case cases[] = {
        {{-5, -5, 10, 10}, "(0,0,5,5)"},
        {{110, 80, 20, 20}, "(110,80,10,10)"},
        {{-100, 10, 1270, 30}, "(0,10,120,30)"},
        {{130, 0, 10, 10}, ""},
        {{0, 0, 0, 10}, ""},
        {{-1, -1, 0, 0}, ""},
        {{0, 95, 5, 5}, ""},
        {{-20, 5, 20, 5}, ""},
        {{119, 89, 1, 1}, "(119,89,1,1)"},
        {{0, 0, 120, 90}, "(0,0,120,90)"},
    };
    std::string expected;
    for (const auto& c : cases) {
        expected += c.expected;
        inside(engine).adopt(probe("x", c.report));
    }

    inside(engine).redrawNeeded = true;
    pass();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(describe(updates[0]), expected);
}

// 50 objects give 52 entries: 51 rectangles are updated as a list, the 52nd
// request turns the pass into a whole-window update.
TEST_F(EngineLoop, TheFiftySecondRectangleOverflowsToAWholeWindowUpdate) {
    ASSERT_EQ(inside(engine).updateRectCapacity, 52);
    settle();
    for (int count : {51, 52}) {
        engine.destroyObjects();
        // x carries the index, so an overwritten entry can be recognised.
        for (int i = 0; i < count; ++i)
            inside(engine).adopt(probe("p", {static_cast<Sint16>(i), 1, 1, 1}));
        updates.clear();
        inside(engine).redrawNeeded = true;
        pass();
        ASSERT_EQ(updates.size(), 1u) << count;
        if (count == 51) {
            ASSERT_EQ(updates[0].size(), 51u);
            for (int i = 0; i < 51; ++i)
                EXPECT_EQ(updates[0][i].x, i);
        } else {
            EXPECT_EQ(describe(updates[0]), "(0,0,120,90)");
            // With entry 0 overwritten the list has lost the first object's area, so the whole
            // window has to be updated instead.
            EXPECT_EQ(inside(engine).updateRects[0].x, 51) << "the 52nd object writes into entry 0";
        }
        EXPECT_EQ(inside(engine).updateRectCount, 0);
    }
}

TEST_F(EngineLoop, NextUpdateRectHandsOutEntriesThenMarksTheOverflow) {
    // A caller gets an entry to write to even after the overflow. Entries 0 to 50 go out once;
    // after that entry 0 is handed out repeatedly and the count stays at 52, which serves as the
    // overflow mark.
    for (int i = 0; i < 51; ++i)
        EXPECT_EQ(engine.nextUpdateRect(), &inside(engine).updateRects[i]);
    EXPECT_EQ(inside(engine).updateRectCount, 51);
    EXPECT_EQ(engine.nextUpdateRect(), &inside(engine).updateRects[0]);
    EXPECT_EQ(inside(engine).updateRectCount, 52);
    EXPECT_EQ(engine.nextUpdateRect(), &inside(engine).updateRects[0]);
    EXPECT_EQ(inside(engine).updateRectCount, 52);
}

TEST_F(EngineLoop, EmptyOrMissingListsUpdateNoRectangles) {
    settle();
    ASSERT_TRUE(engine.getObjects().empty());
    inside(engine).objectListChanged = 1;
    inside(engine).redrawNeeded = true;
    pass();
    EXPECT_EQ(inside(engine).objectListChanged, 0);
    ASSERT_EQ(updates.size(), 1u);
    // The window update still takes place, with a count of 0.
    EXPECT_TRUE(updates[0].empty());

    engine.destroyObjects();
    EXPECT_EQ(inside(engine).objectListChanged, 1);
    EXPECT_TRUE(engine.getObjects().empty());

    list({});
    updates.clear();
    inside(engine).redrawNeeded = true;
    pass();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_TRUE(updates[0].empty());
    EXPECT_EQ(inside(engine).updateRectCount, 0);
}

// Areas handed out while drawing a whole-screen pass are kept and updated
// again by the next changes-only pass.
TEST_F(EngineLoop, AreasHandedOutDuringAWholeRedrawCarryOver) {
    Probe* bar = probe("bar", {50, 50, 5, 5});
    bar->onDraw = [this] { *engine.nextUpdateRect() = SDL_Rect{1, 2, 3, 4}; };
    list({bar});
    pass();
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(describe(updates[0]), "(0,0,120,90)");
    // The whole-window pass neither collects bar's own rectangle nor resets the count, so just the
    // entry taken in draw is left.
    EXPECT_EQ(inside(engine).updateRectCount, 1);

    inside(engine).redrawNeeded = true;
    pass();
    ASSERT_EQ(updates.size(), 2u);
    // Entry 0 is left from the first pass, entry 1 comes from the second draw, and bar's reported
    // rectangle is added after the drawing.
    EXPECT_EQ(describe(updates[1]), "(1,2,3,4)(1,2,3,4)(50,50,5,5)");
}

// ---- Object walks ----

// No object loses the pass: the walk goes to its end over the list it began
// with, the lists asked for meanwhile follow it in order, an object they
// list anew is updated after it, and none is updated twice.
TEST_F(EngineLoop, AnUpdateWalkGoesOnOverARefilledList) {
    settle();
    Probe* a = probe("a");
    Probe* b = probe("b");
    // Listed by the engine only as the test's own.
    std::unique_ptr<Probe> ownC(probe("c"));
    Probe* c = ownC.get();
    Probe* d = probe("d");
    list({a, b, d});
    // a's update rebuilds the list, as the game does on a state change.
    a->onUpdate = [this, a, c, b, d] {
        // The request is held back while the walk runs: b and d are updated first, and of the
        // requested c, d, b just c is still due.
        engine.setObjects({c, d, b});
        EXPECT_EQ(engine.getObjects()[0], a) << "the walk's list stays";
    };
    // d refills it once more, with a listed again.
    d->onUpdate = [this, a, b, c, d] { engine.setObjects({a, b, c, d}); };
    inside(engine).redrawNeeded = true;
    pass();
    // The last request, {a, b, c, d}, is the list render works on, as the order of erases and
    // draws shows.
    EXPECT_EQ(engine.calls, (Log{"step", "update a 1032", "update b 1032", "update d 1032",
                                 "update c 1032", "render", "erase a", "erase b", "erase c",
                                 "erase d", "draw a", "draw b", "draw c", "draw d"}));
}

// A list asked for during a draw or erase walk waits for its end; the next
// walk goes over it.
TEST_F(EngineLoop, DrawAndEraseWalksEndOverTheListTheyBeganWith) {
    settle();
    Probe* a = probe("a");
    list({a, probe("b")});
    a->onDraw = [this, a] { engine.setObjects({a}); };
    inside(engine).redrawNeeded = true;
    pass();
    EXPECT_EQ(engine.calls, (Log{"step", "update a 1032", "update b 1032", "render", "erase a",
                                 "erase b", "draw a", "draw b"}));
    ASSERT_EQ(engine.getObjects().size(), 1u);
    // Without the hook the second pass asks for no further change, so it shows the walk over the
    // shortened list.
    a->onDraw = nullptr;
    engine.calls.clear();
    inside(engine).redrawNeeded = true;
    pass();
    EXPECT_EQ(engine.calls, (Log{"step", "update a 1048", "render", "erase a", "draw a"}));
}

// A teardown asked for by an object's update waits for the walk's end: the
// objects after it are still updated, and deleted only then.
TEST_F(EngineLoop, ATeardownDuringAWalkWaitsForItsEnd) {
    settle();
    int deaths = 0;
    Probe* a = probe("a");
    Probe* b = probe("b");
    a->deaths = b->deaths = &deaths;
    list({a, b});
    a->onUpdate = [this, &deaths] {
        engine.destroyObjects();
        // a is still running its own update here. Deleting it now would destroy the object and the
        // hook being executed.
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(engine.getObjects().size(), 2u);
    };
    inside(engine).redrawNeeded = true;
    pass();
    EXPECT_EQ(deaths, 2);
    EXPECT_TRUE(engine.getObjects().empty());
    // The list is already empty when render runs, so no erase or draw follows.
    EXPECT_EQ(engine.calls, (Log{"step", "update a 1032", "update b 1032", "render"}));
}

TEST_F(EngineLoop, DestroyObjectsDeletesExactlyTheListedObjects) {
    int deaths = 0;
    Probe* a = probe("a");
    Probe* b = probe("b");
    Probe* loose = probe("loose");
    a->deaths = b->deaths = loose->deaths = &deaths;
    list({a, b});
    engine.destroyObjects();
    EXPECT_EQ(deaths, 2);
    EXPECT_TRUE(engine.getObjects().empty());
    EXPECT_EQ(inside(engine).objectListChanged, 1);
    // loose was never listed, so the engine has no claim to it and the test has to delete it.
    delete loose;
    EXPECT_EQ(deaths, 3);
}

TEST(EngineTeardown, DestructorDeletesTheListedObjects) {
    harness::initVideo();
    int deaths = 0;
    Log log;
    {
        // The inner block ends the engine while deaths and log still exist. shutDown is not
        // called, so the deletion comes from the destructor alone.
        BaseEngine engine(5);
        auto* a = new Probe(&engine, &log, "a");
        a->deaths = &deaths;
        inside(engine).adopt(a);
    }
    EXPECT_EQ(deaths, 1);
}

// A screen that has to be locked: render holds it while objects draw, and
// the background copies release it around their blits.
TEST_F(EngineLoop, TheScreenIsLockedWhileObjectsDrawAndCopiesStillWork) {
    CLASSIC_SDL_ONLY("its lock counts of a software screen");
    // Spends the pending whole redraw. Otherwise the pass below would copy the whole background,
    // not just the 10 x 10 erased area.
    settle();
    SDL_Surface* lockable = harness::makeSurface(W, H);
    // SDL_ASYNCBLIT makes SDL_MUSTLOCK true for a software surface, which puts render on its
    // locking path.
    lockable->flags |= SDL_ASYNCBLIT;
    ASSERT_TRUE(SDL_MUSTLOCK(lockable));
    SDL_FillRect(lockable, nullptr, 0);
    SDL_FillRect(engine.getBackground(), nullptr, 0x123456);
    SDL_Surface* realScreen = engine.getScreen();
    inside(engine).screen = lockable;

    struct Eraser : DisplayableObject {
        using DisplayableObject::DisplayableObject;
        void draw() override {
            // Has to be read during draw, because render has released the lock by the time the
            // pass returns.
            lockedWhileDrawing = inside(*engine).screenLocked && engine->getScreen()->locked > 0;
            markRedrawArea();
        }
        bool lockedWhileDrawing = false;
    };
    auto* eraser = new Eraser(&engine);
    eraser->previousScreenX = 5;
    eraser->previousScreenY = 6;
    list({eraser});
    inside(engine).redrawNeeded = true;
    pass();

    EXPECT_TRUE(eraser->lockedWhileDrawing);
    EXPECT_FALSE(inside(engine).screenLocked);
    EXPECT_EQ(lockable->locked, 0);
    EXPECT_EQ(harness::countPixels(lockable, 0x123456), 10 * 10);
    EXPECT_EQ(harness::pixel(lockable, 5, 6), 0x123456u);

    // The engine gets its own screen back before the test's surface is freed, so teardown does not
    // work with a dangling pointer.
    inside(engine).screen = realScreen;
    SDL_FreeSurface(lockable);
}

} // namespace
