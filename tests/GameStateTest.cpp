// States, scene list, speeds, the stoppable clock and teardown of the game,
// driven headless through pushed keys on a controlled clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include "AdditionSettings.h"
#include "Coin.h"
#include "CrashedDialogBox.h"
#include "EngineProbe.h"
#include "Flare.h"
#include "GameHarness.h"
#include "GameObjectManager.h"
#include "HelpDialogBox.h"
#include "KeysDialogBox.h"
#include "MainDialogBox.h"
#include "PausedDialogBox.h"
#include "RecordsDialogBox.h"
#include "Shark.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"
#include "Waves.h"
#include "WorldProbe.h"

namespace {

// Names for the configured keys, so a changed binding reaches these tests without an edit here.
constexpr int kEscape = config::keys::quit;
constexpr int kF = config::keys::flare;
constexpr int kH = config::keys::help;
constexpr int kM = config::keys::menu;
constexpr int kP = config::keys::play;
constexpr int kR = config::keys::restart;
constexpr int kK = config::keys::keysPanel;
constexpr int kB = SDLK_b; // the records panel
constexpr int kO = SDLK_o; // the settings panel

// Returns a copy, so a list taken before a rebuild keeps its old contents.
std::vector<DisplayableObject*> listed(MyProjectMain& g) {
    return g.getObjects();
}

// Brings a fresh session into the given state through the game's own ways.
void enter(GameSession& s, GameState state) {
    // Uses key presses where a key leads to the state, so the transitions' side effects on speeds,
    // clock and list happen as well; setting the state directly would skip them.
    switch (state) {
    case GameState::Menu:
        break;
    case GameState::Help:
        s.tap(kH, 0);
        break;
    case GameState::Playing:
        s.tap(kP, 0);
        break;
    // There is no way from the menu straight to a pause: the first press starts a run and the
    // second one stops it.
    case GameState::Paused:
        s.tap(kP, 0);
        s.tap(kP, 0);
        break;
    // No key ends a run, so the rules are told directly and one pass lets the game act on it.
    case GameState::GameOver:
        s.tap(kP, 0);
        inside(s.game).rules.endRun(RunEnding::Crashed);
        s.pass(0);
        break;
    case GameState::Keys:
        s.tap(kK, 0);
        break;
    case GameState::Records:
        s.tap(kB, 0);
        break;
    case GameState::Settings:
        s.tap(kO, 0);
        break;
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller still
    // runs on in the wrong state.
    ASSERT_EQ(inside(s.game).flow.state(), state);
}

// Everything a state fixes: speeds, the submarine's freeze, the clock and
// the tail of the object list.
void expectStateShape(MyProjectMain& g, GameState state) {
    // The world stands still only in a pause and after a run; the panels opened from the menu
    // leave it scrolling.
    bool moving = state == GameState::Menu || state == GameState::Playing ||
                  state == GameState::Help || state == GameState::Keys ||
                  state == GameState::Records || state == GameState::Settings;
    EXPECT_EQ(inside(*inside(g).scene.nearTerrain()).speed, moving ? 70.0 : 0.0);
    EXPECT_EQ(inside(*inside(g).scene.farTerrain()).speed, moving ? 20.0 : 0.0);
    EXPECT_EQ(inside(g).scene.waves()->speed, moving ? 80.0 : 0.0);
    // Unlike the scenery, the submarine is held in every state but a run, even while the sea moves
    // behind the menu.
    EXPECT_EQ(inside(*inside(g).scene.submarine()).frozen, state != GameState::Playing);
    // The two states with a stopped clock are exactly the two without movement.
    EXPECT_EQ(inside(g).clock.isFrozen(),
              state == GameState::Paused || state == GameState::GameOver);

    // What the state adds after the status bar, in list order. A dialog comes last, and the
    // submarine is listed only once a run has begun.
    std::vector<DisplayableObject*> tail;
    switch (state) {
    case GameState::Menu:
        tail = {inside(g).scene.mainDialog()};
        break;
    case GameState::Playing:
        tail = {inside(g).scene.submarine(), inside(g).scene.submarine()->flare()};
        break;
    case GameState::GameOver:
        tail = {inside(g).scene.submarine(), inside(g).scene.crashedDialog()};
        break;
    case GameState::Paused:
        tail = {inside(g).scene.submarine(), inside(g).scene.pausedDialog()};
        break;
    case GameState::Help:
        tail = {inside(g).scene.helpDialog()};
        break;
    case GameState::Keys:
        tail = {inside(g).scene.keysDialog()};
        break;
    case GameState::Records:
        tail = {inside(g).scene.recordsDialog()};
        break;
    case GameState::Settings:
        tail = {inside(g).scene.settingsDialog()};
        break;
    }
    auto list = listed(g);
    // Guards the iterator arithmetic below: three entries at the front, three before the tail, and
    // the tail itself. Items and a torpedo may come in between, so the list can be longer.
    ASSERT_GE(list.size(), tail.size() + 6);
    // Takes the tail and the three fixed entries before it; in a run, with a tail of two, these
    // are the last five.
    std::vector<DisplayableObject*> end(list.end() - static_cast<long>(tail.size()) - 3,
                                        list.end());
    std::vector<DisplayableObject*> expected = {
        inside(g).scene.nearTerrain(), inside(g).scene.waves(), inside(g).scene.statusBar()};
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(end, expected);
    std::vector<DisplayableObject*> head(list.begin(), list.begin() + 3);
    EXPECT_EQ(head, (std::vector<DisplayableObject*>{inside(g).scene.farTerrain(),
                                                     inside(g).scene.shark1(),
                                                     inside(g).scene.shark2()}));
}

} // namespace

TEST(GameStartUp, BuildsTheMenuSceneAndHandsOutSceneObjects) {
    GameSession s(3);
    MyProjectMain& g = s.game;
    ASSERT_EQ(s.startResult, 0);
    EXPECT_FALSE(g.hasSetupFailed());
    EXPECT_EQ(inside(g).flow.state(), GameState::Menu);
    // Compares the whole list, so an item or a submarine that appeared in the menu by mistake
    // would fail here too.
    EXPECT_EQ(listed(g),
              (std::vector<DisplayableObject*>{
                  inside(g).scene.farTerrain(), inside(g).scene.shark1(), inside(g).scene.shark2(),
                  inside(g).scene.nearTerrain(), inside(g).scene.waves(),
                  inside(g).scene.statusBar(), inside(g).scene.mainDialog()}));
    EXPECT_EQ(inside(*inside(g).scene.nearTerrain()).layerHeight, 400);
    EXPECT_EQ(inside(*inside(g).scene.farTerrain()).layerHeight, 600);
    EXPECT_EQ(inside(*inside(g).scene.nearTerrain()).colour, 0xFF28485Du);
    EXPECT_EQ(inside(*inside(g).scene.farTerrain()).colour, 0xFF2E6D94u);
    EXPECT_TRUE(inside(*inside(g).scene.nearTerrain()).ready);
    EXPECT_EQ(inside(g).scene.submarine()->x, 100.0);
    EXPECT_EQ(inside(g).scene.submarine()->y, 250.0);
    // Same address, not equal values: the dialog and the status bar read the live run and need no
    // update when its numbers change.
    EXPECT_EQ(inside(g).scene.crashedDialog()->shownRun(), &inside(g).rules.run());
    EXPECT_EQ(inside(g).scene.statusBar()->shownRun(), &inside(g).rules.run());
    EXPECT_STREQ(inside(g).scene.crashedDialog()->shownTitle(), "CRASHED");
    // The manager watches the near layer; the bar watches the submarine.
    ASSERT_EQ(inside(g).scene.nearTerrain()->observers.size(), 1u);
    // The observer list holds IObserver pointers, so the manager is cast to that base before the
    // addresses are compared.
    EXPECT_EQ(inside(g).scene.nearTerrain()->observers[0],
              static_cast<IObserver*>(inside(g).scene.items()));
    ASSERT_EQ(inside(g).scene.submarine()->observers.size(), 1u);
    EXPECT_EQ(inside(g).scene.submarine()->observers[0],
              static_cast<IObserver*>(inside(g).scene.statusBar()));
    // No log: nothing on record.
    EXPECT_EQ(inside(g).rules.run().best, 0);
    EXPECT_EQ(inside(g).rules.run().highscore, 0);

    // Plain numbers instead of the enum, so that values outside it can be asked for. Slot 1 has no
    // object, and slots below 0 or above 5 must give null as well.
    struct {
        int slot;
        DisplayableObject* expected;
    } slots[] = {{0, inside(g).scene.farTerrain()},
                 {1, nullptr},
                 {2, inside(g).scene.nearTerrain()},
                 {3, inside(g).scene.submarine()},
                 {4, inside(g).scene.waves()},
                 {5, inside(g).scene.statusBar()},
                 {-1, nullptr},
                 {6, nullptr},
                 {1000, nullptr}};
    for (auto& row : slots)
        EXPECT_EQ(g.getSceneObject(static_cast<SceneSlot>(row.slot)), row.expected)
            << "slot " << row.slot;
}

TEST(GameStartUp, PaintsSkySunAndSea) {
    GameSession s(3);
    SDL_Surface* bg = s.game.getBackground();
    ASSERT_NE(bg, nullptr);
    // Sky below the status band, sea from row 120 (over the sky's last row).
    EXPECT_EQ(harness::pixel(bg, 10, 60) & 0xFFFFFF, 0x3990C6u);
    EXPECT_EQ(harness::pixel(bg, 10, 120) & 0xFFFFFF, 0x2F76A2u);
    // The bottom row of a picture 750 rows high: the sea has to reach all the way down.
    EXPECT_EQ(harness::pixel(bg, 500, 749) & 0xFFFFFF, 0x2F76A2u);
    // The sun sits in the top right corner: something other than sky there.
    int differing = 0;
    // Searches 74 rows of 160 pixels, 11840 in all. More than 100 of another colour is enough, so
    // the test does not depend on the exact shape or shade of the sun.
    for (int y = 45; y < 119; ++y)
        for (int x = 1100 - 160; x < 1100; ++x)
            if ((harness::pixel(bg, x, y) & 0xFFFFFF) != 0x3990C6u)
                ++differing;
    EXPECT_GT(differing, 100);
}

// Every key in every state: the named transitions happen and each leaves
// the state's speeds, freeze, clock and list; every other key changes nothing.
TEST(GameStates, KeyTableInEveryState) {
    // Classic: the records panel (an addition) is not offered, B does nothing;
    // the settings panel is, so that Classic can be switched off.
    const GameState states[] = {GameState::Menu,    GameState::Playing, GameState::GameOver,
                                GameState::Paused,  GameState::Help,    GameState::Keys,
                                GameState::Settings};
    // The letter x and the right arrow stand for keys without a transition. Escape is left out
    // because it ends the loop and has a test of its own.
    const int keys[] = {kF, kH, kM, kP, kR, kK, kB, kO, 'x', SDLK_RIGHT};
    // The expected transitions as a table in code: each state names the keys that leave it, and
    // any other key falls through to the state it came from.
    auto expectedAfter = [](GameState from, int key) {
        switch (from) {
        case GameState::Menu:
            return key == kP   ? GameState::Playing
                   : key == kH ? GameState::Help
                   : key == kK ? GameState::Keys
                   : key == kO ? GameState::Settings
                               : from;
        case GameState::Playing:
            // The flare key is not named here, since releasing a flare does not change the state.
            return key == kP ? GameState::Paused : from;
        case GameState::Paused:
            return key == kP ? GameState::Playing : from;
        // The only state with two ways out by different keys to different places: restart goes
        // straight into a new run, menu does not.
        case GameState::GameOver:
            return key == kR ? GameState::Playing : key == kM ? GameState::Menu : from;
        case GameState::Help:
            // The keys panel can be opened from here as well as from the menu.
            return key == kH ? GameState::Menu : key == kK ? GameState::Keys : from;
        case GameState::Keys: // entered from the menu, left back to it
            return key == kH || key == kM || key == kK ? GameState::Menu : from;
        case GameState::Records: // entered from the menu, left back to it
            return key == kB || key == kH || key == kM ? GameState::Menu : from;
        case GameState::Settings: // entered from the menu, left back to it
            return key == kO || key == kM ? GameState::Menu : from;
        }
        return from;
    };
    for (GameState from : states) {
        for (int key : keys) {
            // Names the pair in a failure message; without it the 70 combinations of seven states
            // and ten keys could not be told apart.
            SCOPED_TRACE("from " + std::to_string(static_cast<int>(from)) + " key " +
                         std::to_string(key));
            // A fresh session for each pair, so that no earlier key press can influence the
            // result.
            GameSession s(11);
            enter(s, from);
            s.tap(key, 0);
            GameState to = expectedAfter(from, key);
            EXPECT_EQ(inside(s.game).flow.state(), to);
            // A value of -1 means that the loop has not been asked to end; the escape test sees 0
            // instead.
            EXPECT_EQ(s.game.getExitCode(), -1);
            // Checked even when the key did nothing, so a key that kept the state but disturbed
            // speeds, clock or list is caught.
            expectStateShape(s.game, to);
        }
    }
}

// With the additions, B opens the records panel from the menu and the help
// page and leaves it back to where it came from; in Classic it does nothing.
TEST(GameStates, TheRecordsPanelIsAnAdditionOffInClassic) {
    // In the two Classic rows the state after the key equals the one before, which is how "nothing
    // happens" is written down.
    const struct {
        bool additions;
        GameState from, opened;
    } cases[] = {{true, GameState::Menu, GameState::Records},
                 {true, GameState::Help, GameState::Records},
                 {false, GameState::Menu, GameState::Menu},
                 {false, GameState::Help, GameState::Help}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.additions ? "additions" : "Classic") + " from " +
                     std::to_string(static_cast<int>(c.from)));
        GameSession s(11);
        if (c.additions)
            s.game.useAdditions(AdditionSettings{});
        enter(s, c.from);
        s.tap(kB, 0);
        EXPECT_EQ(inside(s.game).flow.state(), c.opened);
        expectStateShape(s.game, c.opened);
        // With the additions this closes the panel and must lead back to the page it was opened
        // from; in Classic it is one more press without effect.
        s.tap(kB, 0);
        EXPECT_EQ(inside(s.game).flow.state(), c.from);
        // The help page gains the additions' tips box under it.
        if (!c.additions || c.from != GameState::Help)
            expectStateShape(s.game, c.from);
    }
}

TEST(GameStates, EscapeEndsTheLoopInEveryStateWithoutChangingIt) {
    for (GameState from : {GameState::Menu, GameState::Playing, GameState::GameOver,
                           GameState::Paused, GameState::Help}) {
        GameSession s(5);
        enter(s, from);
        s.tap(kEscape, 0);
        // The exit code is what ends the loop, and 0 marks an orderly end.
        EXPECT_EQ(s.game.getExitCode(), 0);
        // Quitting is not a transition: the state stays as it was, so nothing is cleared or
        // rebuilt on the way out.
        EXPECT_EQ(inside(s.game).flow.state(), from);
    }
}

TEST(GameStates, HeldPDoesNotTogglePauseAgain) {
    GameSession s(5);
    s.tap(kP, 0);
    // This press pauses the run and the key then stays down. If a held key counted as a new press,
    // the state would flip back and forth over the next passes.
    s.hold(kP);
    s.passes(20);
    EXPECT_EQ(inside(s.game).flow.state(), GameState::Paused);
    // Letting go must not toggle the pause either.
    s.release(kP);
    s.passes(3);
    EXPECT_EQ(inside(s.game).flow.state(), GameState::Paused);
}

TEST(GameStates, PlayingListOrderPutsItemsAndTorpedoBetweenTheSharksAndTheNearLayer) {
    GameSession s(5);
    MyProjectMain& g = s.game;
    s.tap(kP, 0);
    GameObjectManager& m = *inside(g).scene.items();
    // Starting a run already provides a torpedo, before any batch of items exists.
    ASSERT_NE(m.torpedo, nullptr);
    // The manager owns the coins; its lists hold plain pointers, so an item put there without
    // own() would have nobody to release it.
    auto* a = m.own(std::make_unique<Coin>(&g, 600, 200));
    auto* b = m.own(std::make_unique<Coin>(&g, 700, 200));
    auto* c = m.own(std::make_unique<Coin>(&g, 800, 200));
    m.currentList[0] = a;
    m.currentList[1] = nullptr; // a gap is skipped
    m.currentList[2] = b;
    m.currentList[3] = nullptr;
    // The count covers the gap and the closing null, four places for two coins. A loop that
    // stopped at the first null would miss the second coin.
    m.currentCount = 4;
    m.nextList[0] = c;
    m.nextList[1] = nullptr;
    m.nextCount = 2;
    // Cleared first, so that the 1 below can only come from this rebuild.
    inside(g).objectListChanged = 0;
    g.rebuildObjectList();
    EXPECT_EQ(inside(g).objectListChanged, 1);
    // Current items come before next ones and the torpedo follows both, so the near layer, listed
    // later, is drawn over all of them.
    EXPECT_EQ(listed(g),
              (std::vector<DisplayableObject*>{
                  inside(g).scene.farTerrain(), inside(g).scene.shark1(), inside(g).scene.shark2(),
                  a, b, c, m.torpedo, inside(g).scene.nearTerrain(), inside(g).scene.waves(),
                  inside(g).scene.statusBar(), inside(g).scene.submarine(),
                  inside(g).scene.submarine()->flare()}));
}

TEST(GameClock, MenuAndHelpScrollOnARunningClock) {
    GameSession s(5);
    MyProjectMain& g = s.game;
    s.pass(16);
    for (GameState state : {GameState::Menu, GameState::Help}) {
        if (state == GameState::Help)
            s.tap(kH, 0);
        // Read after the key press, because entering the help page takes passes of its own.
        double near = inside(*inside(g).scene.nearTerrain()).offset;
        double far = inside(*inside(g).scene.farTerrain()).offset;
        double waves = inside(g).scene.waves()->offset;
        int before = g.gameTime();
        s.pass(100);
        EXPECT_EQ(g.gameTime(), before + 100);
        // A tenth of a second at 70 pixels a second is 7 pixels; the far layer at 20 a second
        // moves 2.
        EXPECT_DOUBLE_EQ(inside(*inside(g).scene.nearTerrain()).offset, near - 7.0);
        EXPECT_DOUBLE_EQ(inside(*inside(g).scene.farTerrain()).offset, far - 2.0);
        // For the waves it is enough that they moved; the distance is not checked.
        EXPECT_NE(inside(g).scene.waves()->offset, waves);
    }
}

TEST(GameClock, PauseFreezesTheWorldAndResumeGoesOnWithoutAJump) {
    GameSession s(9);
    MyProjectMain& g = s.game;
    s.tap(kP);
    s.passes(30);
    ASSERT_EQ(inside(g).flow.state(), GameState::Playing);

    // Pressed by hand instead of with tap(), so that the single pass in which the pause happens
    // can be looked at.
    harness::pushKeyDown(kP);
    s.pass(16); // the pass of the pause
    ASSERT_EQ(inside(g).flow.state(), GameState::Paused);
    const int pausedAt = g.gameTime();
    // Last pass and game time agree, so the pausing pass leaves no remainder that could be added
    // on resume.
    EXPECT_EQ(inside(g).clock.lastPass(), pausedAt);
    const double playTime = inside(g).rules.run().playTime;
    const double distance = inside(g).rules.run().distance;
    const double fuel = inside(*inside(g).scene.submarine()).fuel;
    const double near = inside(*inside(g).scene.nearTerrain()).offset;
    const double subX = inside(g).scene.submarine()->x;
    // Without the release the next key down would count as the same held key and would not resume
    // the run.
    harness::pushKeyUp(kP);
    for (int i = 0; i < 50; ++i) {
        s.pass(100); // five seconds of wall time
        EXPECT_EQ(g.gameTime(), pausedAt);
    }
    // Exact comparisons on purpose: a stopped world must not change at all, not even by a rounding
    // error.
    EXPECT_EQ(inside(g).rules.run().playTime, playTime);
    EXPECT_EQ(inside(g).rules.run().distance, distance);
    EXPECT_EQ(inside(*inside(g).scene.submarine()).fuel, fuel);
    EXPECT_EQ(inside(*inside(g).scene.nearTerrain()).offset, near);
    EXPECT_EQ(inside(g).scene.submarine()->x, subX);

    harness::pushKeyDown(kP);
    s.pass(16); // the pass of the resume
    ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
    // The 16 milliseconds of the resuming pass are not counted either; time moves on only with the
    // pass after it.
    EXPECT_EQ(g.gameTime(), pausedAt);
    EXPECT_EQ(inside(g).clock.lastPass(), pausedAt);
    EXPECT_EQ(inside(g).rules.run().playTime, playTime);
    harness::pushKeyUp(kP);
    s.passes(10, 16);
    EXPECT_EQ(g.gameTime(), pausedAt + 160);
    // Ten passes of 16 milliseconds add 0.16 seconds. The small tolerance is for the rounding of
    // repeated additions.
    EXPECT_NEAR(inside(g).rules.run().playTime, playTime + 0.16, 1e-9);
}

TEST(GameClock, FreezeAndResumeKeepTheFirstStop) {
    GameSession s(9);
    MyProjectMain& g = s.game;
    s.pass(0);
    // Wall time is set directly, so the clock can be tested with chosen values and without running
    // passes.
    inside(g).currentTime = 5000;
    inside(g).clock.freeze(inside(g).currentTime);
    inside(g).currentTime = 6000;
    inside(g).clock.freeze(inside(g).currentTime); // already stopped: the first stop wins
    // The game time belongs to 5000, the first stop. Taking 6000 would let a second stop add a
    // second to the game.
    EXPECT_EQ(g.gameTime(), 5000 - inside(g).clock.offset());
    const int held = g.gameTime();
    inside(g).currentTime = 9000;
    // The stop from 5000 to 9000 goes into the offset, 4000 milliseconds, so game time continues
    // at the held value.
    inside(g).clock.resume(inside(g).currentTime);
    EXPECT_FALSE(inside(g).clock.isFrozen());
    // The mark of the stop is cleared, so the next freeze begins a new one.
    EXPECT_EQ(inside(g).clock.frozenAt(), 0);
    EXPECT_EQ(g.gameTime(), held);
    // Were the offset changed again here, game time would jump on a clock that is already running.
    inside(g).clock.resume(inside(g).currentTime); // running: nothing happens
    EXPECT_EQ(g.gameTime(), held);
    inside(g).currentTime = 9250;
    EXPECT_EQ(g.gameTime(), held + 250);
}

TEST(GameClock, GameOverStopsTheClockAndRestartResumesItWithoutAJump) {
    GameSession s(9);
    MyProjectMain& g = s.game;
    s.tap(kP);
    s.passes(5);
    inside(g).rules.endRun(RunEnding::Crashed);
    // This pass turns the ended run into game over and stops the clock, so the reading is taken
    // after it.
    s.pass(16);
    const int stoppedAt = g.gameTime();
    // A full second of wall time that must not appear in the game time.
    s.passes(20, 50);
    EXPECT_EQ(g.gameTime(), stoppedAt);
    harness::pushKeyDown(kR);
    s.pass(16);
    EXPECT_EQ(inside(g).flow.state(), GameState::Playing);
    // As after a pause, the pass of the restart adds nothing; the new run goes on from the stopped
    // time instead of starting at zero.
    EXPECT_EQ(g.gameTime(), stoppedAt);
    harness::pushKeyUp(kR);
    s.pass(16);
    EXPECT_EQ(g.gameTime(), stoppedAt + 16);
}

// Scene objects are released once whatever is listed; the sanitizer build
// turns a double release or a leak into a failure.
TEST(GameTeardown, ReleasesTheWholeSceneInEveryState) {
    for (GameState state : {GameState::Menu, GameState::Playing, GameState::GameOver,
                            GameState::Paused, GameState::Help}) {
        // Declared inside the loop, so the session is torn down at the end of each round. That
        // teardown is what is under test.
        GameSession s(21);
        enter(s, state);
        // Menu and help have no run behind them, so they are torn down with the bare scene.
        if (state != GameState::Menu && state != GameState::Help) {
            // Items, a torpedo and a released flare in play.
            auto& m = *inside(s.game).scene.items();
            m.currentList[0] = m.own(std::make_unique<Coin>(&s.game, 900, 200));
            m.currentList[1] = nullptr;
            m.currentCount = 2;
            // Puts the coin into the engine's list, so that teardown meets an object known to both
            // the list and the manager.
            s.game.rebuildObjectList();
            s.passes(3);
        }
    }
    // Reaching this line is the only result; a double release would show up in the destructor
    // above.
    SUCCEED();
}

TEST(GameTeardown, ObjectsRetiredMidRunAreReleasedAfterTheListDropsThem) {
    GameSession s(21);
    MyProjectMain& g = s.game;
    s.tap(kP);
    // Several near-layer regenerations retire whole batches.
    s.passes(1200, 16);
    // The run may have ended by itself by now. If not, the pause forces a change of state, and
    // with it the rebuild that releases what was retired since the last one.
    if (inside(g).flow.state() == GameState::Playing)
        s.tap(kP);
    // Gaps and closing nulls of the item lists must not reach the engine's list.
    for (auto* object : listed(g))
        EXPECT_NE(object, nullptr);
    EXPECT_TRUE(inside(g).retired.empty());
}

// A missing class picture ends start-up in order with exit code 3.
TEST(GameStartUp, MissingPicturesEndStartUpWithoutRunning) {
    namespace fs = std::filesystem;
    // Looked up in the directory the tests run from and made absolute, because the command below
    // changes directory first.
    fs::path binary = fs::absolute("fathomdrift");
    if (!fs::exists(binary))
        GTEST_SKIP() << "game binary not built";
    fs::path base = fs::path(harness::tempPath("nopictures"));
    // The game finds its resources by a path relative to its working directory, so it needs a run
    // directory beside the resources one.
    fs::create_directories(base / "run");
    fs::create_directories(base / "resources");
    // The font is supplied so that the pictures are the only thing missing; otherwise start-up
    // might end for another reason.
    fs::copy_file("../resources/NotoSans-Regular.ttf", base / "resources/NotoSans-Regular.ttf");
    std::string errors = (base / "errors.txt").string();
    // Runs the game in its own directory without a real display, drops standard output and keeps
    // standard error for the check below. The quotes allow for spaces in the paths.
    std::string command = "cd '" + (base / "run").string() + "' && SDL_VIDEODRIVER=dummy '" +
                          binary.string() + "' > /dev/null 2> '" + errors + "'";
    int status = std::system(command.c_str());
    // On POSIX system() returns a wait status, not the exit code. WEXITSTATUS means something only
    // after a normal exit, so a crash has to stop the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    std::ifstream in(errors);
    std::string line;
    std::getline(in, line);
    // The first error line must name the coin picture by path, so whoever starts the game can see
    // which file to look for.
    EXPECT_NE(line.find("../resources/coin.png"), std::string::npos) << line;
}
