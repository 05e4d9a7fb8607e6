// The letter keys' actions: beginning, restarting and leaving runs, and the
// flare, driven through pushed keys on a controlled clock.
#include <algorithm>
#include <gtest/gtest.h>

#include "Coin.h"
#include "CrashedDialogBox.h"
#include "Flare.h"
#include "GameHarness.h"
#include "GameObjectManager.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"
#include "WorldProbe.h"

namespace {

// Plays sessions through key presses and timed passes, then reads the game's inner state through
// inside(). The FinishedRun fixture drives one run to its end with values unlike those of a fresh
// run; two tests leave that state by different keys and share the fixture's checks of what must be
// reset. The other tests begin their own sessions for the first items, steering and the flare.
// Passes of 0 ms let a key act without anything moving, so positions can be compared exactly.
constexpr int kF = config::keys::flare;
constexpr int kM = config::keys::menu;
constexpr int kP = config::keys::play;
constexpr int kR = config::keys::restart;

// Compares addresses and does not follow the pointer, so it may be asked about an object that has
// already been destroyed.
bool isListed(MyProjectMain& g, DisplayableObject* object) {
    const auto& list = g.getObjects();
    return std::find(list.begin(), list.end(), object) != list.end();
}

// A finished run with everything a run can leave behind.
struct FinishedRun : ::testing::Test {
    GameSession s{17};
    // Bound to the session's game, so s must stay declared before it: members are initialised in
    // declaration order.
    MyProjectMain& g = s.game;
    Coin* coin = nullptr;
    Torpedo* torpedo = nullptr;

    // Gives the run values that differ from the starting ones, so a reset that misses one of them
    // is noticed. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        s.tap(kP);
        s.passes(20);
        ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
        s.tap(kF);
        auto& m = *inside(g).scene.items();
        // The unique_ptr is handed over to the manager; the plain pointer kept here serves later
        // to ask whether the coin is still listed.
        coin = m.own(std::make_unique<Coin>(&g, 900, 200));
        m.currentList[0] = coin;
        // An empty slot that counts as an item: clearing the run has to cope with null entries
        // within currentCount.
        m.currentList[1] = nullptr;
        m.currentCount = 2;
        torpedo = m.torpedo;
        ASSERT_NE(torpedo, nullptr);
        // The item list was changed directly, so the object list is rebuilt to match before the
        // run goes on.
        g.rebuildObjectList();
        inside(g).rules.run().points = 4;
        inside(g).rules.run().highscore = 4;
        inside(g).rules.run().distance = 321.5;
        inside(g).rules.run().playTime = 40.2;
        inside(g).rules.setNextMilestone(400);
        inside(*inside(g).scene.submarine()).fuel = 30.0;
        inside(g).scene.submarine()->setPosition(500, 600);
        inside(*inside(g).scene.submarine()).velocityX = 33.0;
        inside(*inside(g).scene.submarine()).velocityY = -12.0;
        inside(*inside(g).scene.nearTerrain()).offset = -500.0;
        inside(g).rules.endRun(RunEnding::OutOfFuel);
        // Half a second in five passes takes the flow from the ended run to GameOver.
        s.passes(5, 100);
        ASSERT_EQ(inside(g).flow.state(), GameState::GameOver);
        // The flare has to be still out here, or the later check that it was put away would prove
        // nothing.
        ASSERT_TRUE(inside(g).scene.submarine()->flare()->visible);
    }

    // Shared by restart and menu, as both must leave the same values. The highscore of 4 outlives
    // the run and also becomes the best to beat, while the milestone falls from 400 back to 100.
    void expectRunValuesReset() {
        EXPECT_EQ(inside(g).rules.run().distance, 0.0);
        EXPECT_EQ(inside(g).rules.run().points, 0);
        EXPECT_EQ(inside(g).rules.run().playTime, 0.0);
        EXPECT_EQ(inside(g).rules.nextMilestone(), 100);
        EXPECT_EQ(inside(*inside(g).scene.submarine()).fuel, 100.0);
        EXPECT_EQ(inside(g).scene.statusBar()->shownFuel(), 100.0); // the bar was told
        EXPECT_EQ(inside(g).rules.run().highscore, 4);              // kept
        EXPECT_EQ(inside(g).rules.run().best, 4); // taken over from the shown highscore
    }

    // The coin and torpedo pointers date from SetUp and are only compared here, not followed. The
    // flare belongs to the submarine and outlives the run, so its fields are checked for their
    // resting values instead.
    void expectRunObjectsCleared() {
        auto& m = *inside(g).scene.items();
        EXPECT_EQ(m.currentCount, 0);
        EXPECT_EQ(m.nextCount, 0);
        EXPECT_FALSE(isListed(g, coin));
        EXPECT_FALSE(isListed(g, torpedo));
        EXPECT_TRUE(inside(g).retired.empty());
        Flare* flare = inside(g).scene.submarine()->flare();
        EXPECT_FALSE(flare->visible);
        EXPECT_FALSE(flare->sinking);
        EXPECT_EQ(flare->burnTime, 0);
        EXPECT_EQ(flare->speed, 50.0);
    }
};

} // namespace

TEST_F(FinishedRun, RestartBeginsAFreshRunFromTheStart) {
    harness::pushKeyDown(kR);
    // No time passes, so the start positions below can be compared exactly.
    s.pass(0);
    EXPECT_EQ(inside(g).flow.state(), GameState::Playing);
    expectRunValuesReset();
    expectRunObjectsCleared();
    // A new torpedo, made this pass, after the submarine (the old one chased the flare).
    ASSERT_NE(inside(g).scene.items()->torpedo, nullptr);
    EXPECT_EQ(inside(g).scene.items()->torpedo->target, inside(g).scene.submarine());
    EXPECT_LE(inside(g).scene.items()->torpedo->x, -100.0);
    EXPECT_EQ(inside(g).scene.submarine()->x, 100.0);
    EXPECT_EQ(inside(g).scene.submarine()->y, 250.0);
    EXPECT_EQ(inside(*inside(g).scene.submarine()).velocityX, 0.0);
    EXPECT_EQ(inside(*inside(g).scene.submarine()).velocityY, 0.0);
    EXPECT_EQ(inside(*inside(g).scene.nearTerrain()).offset, -1260.0);
    EXPECT_FALSE(inside(g).clock.isFrozen());
    // The title set when the last run ended is still there: a restart does not blank it.
    EXPECT_EQ(inside(g).scene.crashedDialog()->shownTitle(), std::string("OUT OF FUEL"));
}

TEST_F(FinishedRun, BackToMenuClearsTheRunButLeavesTheSubmarineWhereItWas) {
    harness::pushKeyDown(kM);
    s.pass(0);
    EXPECT_EQ(inside(g).flow.state(), GameState::Menu);
    expectRunValuesReset();
    expectRunObjectsCleared();
    EXPECT_EQ(inside(g).scene.items()->torpedo, nullptr);
    EXPECT_EQ(inside(g).scene.submarine()->x, 500.0);
    EXPECT_EQ(inside(g).scene.submarine()->y, 600.0);
    EXPECT_EQ(inside(*inside(g).scene.submarine()).velocityX, 33.0);
    EXPECT_FALSE(inside(g).clock.isFrozen());
    EXPECT_FALSE(isListed(g, inside(g).scene.submarine()));
    // The scenery scrolls again.
    double near = inside(*inside(g).scene.nearTerrain()).offset;
    harness::pushKeyUp(kM);
    s.pass(100);
    // 100 ms move the near layer 7 pixels to the left, so it scrolls at 70 pixels a second in the
    // menu.
    EXPECT_DOUBLE_EQ(inside(*inside(g).scene.nearTerrain()).offset, near - 7.0);

    // The next run puts the submarine back at rest at its start.
    s.tap(kP, 0);
    EXPECT_EQ(inside(g).flow.state(), GameState::Playing);
    EXPECT_EQ(inside(g).scene.submarine()->x, 100.0);
    EXPECT_EQ(inside(g).scene.submarine()->y, 250.0);
    EXPECT_EQ(inside(*inside(g).scene.submarine()).velocityX, 0.0);
    EXPECT_EQ(inside(*inside(g).scene.submarine()).velocityY, 0.0);
    EXPECT_EQ(inside(*inside(g).scene.nearTerrain()).offset, -1260.0);
}

TEST(BeginRun, FirstItemsAppearAfterAShortScroll) {
    GameSession s(4);
    MyProjectMain& g = s.game;
    s.tap(kP, 0);
    auto& m = *inside(g).scene.items();
    EXPECT_EQ(m.nextCount, 0);
    s.passes(15, 16); // 240 ms: the near layer scrolls past its last 10 pixels
    EXPECT_GT(m.nextCount, 1);
    // New items have to reach the game's object list as well as the manager's own.
    EXPECT_TRUE(isListed(g, m.nextList[0]));
}

TEST(BeginRun, ArrowsSteerOnlyWhilePlaying) {
    GameSession s(4);
    MyProjectMain& g = s.game;
    // The key goes down before the run and stays down, so the same press that did nothing in the
    // menu steers once play begins.
    s.hold(SDLK_DOWN);
    s.passes(10);
    EXPECT_EQ(inside(g).scene.submarine()->y, 250.0);
    s.tap(kP);
    s.passes(10);
    EXPECT_GT(inside(g).scene.submarine()->y, 250.0);
    s.release(SDLK_DOWN);
    s.pass();
}

TEST(Flare, ReleasedBelowTheSubmarineAndDivertsTheTorpedo) {
    GameSession s(8);
    MyProjectMain& g = s.game;
    s.tap(kP, 0);
    inside(g).scene.submarine()->setPosition(300, 400);
    // Adds fractions that setPosition() did not give. The flare must come out at the whole pixel,
    // x 300 and not 301, and its y is likewise built on 400 and not 401.
    inside(g).scene.submarine()->x = 300.7;
    inside(g).scene.submarine()->y = 400.6;
    Torpedo* torpedo = inside(g).scene.items()->torpedo;
    ASSERT_NE(torpedo, nullptr);
    // Marks the torpedo as already past its target; the flare must clear this as well as become
    // the new target.
    torpedo->targetPassed = true;
    s.tap(kF, 0);
    Flare* flare = inside(g).scene.submarine()->flare();
    const int subHeight = Submarine::image.height();
    // With a height of 0 the checks below could not tell a flare under the submarine from one at
    // its top edge.
    ASSERT_GT(subHeight, 0);
    EXPECT_TRUE(flare->visible);
    EXPECT_TRUE(flare->sinking);
    EXPECT_EQ(flare->x, 300.0);
    EXPECT_EQ(flare->currentScreenX, 300);
    EXPECT_EQ(flare->y, static_cast<double>(400 + subHeight));
    EXPECT_EQ(flare->currentScreenY, 400 + subHeight);
    EXPECT_EQ(torpedo->target, flare);
    EXPECT_FALSE(torpedo->targetPassed);
    EXPECT_TRUE(isListed(g, flare));
}

TEST(Flare, OnlyOneFlareAtATimeAndOnlyWhilePlaying) {
    GameSession s(8);
    MyProjectMain& g = s.game;
    Flare* flare = inside(g).scene.submarine()->flare();
    s.tap(kF, 0); // menu: nothing
    EXPECT_FALSE(flare->visible);

    s.tap(kP, 0);
    s.tap(kF, 0);
    ASSERT_TRUE(flare->visible);
    const double x = flare->x;
    const double y = flare->y;
    // Moves the submarine away, so a second release would show as a changed flare position.
    inside(g).scene.submarine()->setPosition(600, 300);
    s.tap(kF, 0); // still out: ignored
    EXPECT_EQ(flare->x, x);
    EXPECT_EQ(flare->y, y);

    s.tap(kP, 0); // paused: ignored
    // Hidden by hand, so the pause is the one reason left for the key to be ignored.
    flare->visible = false;
    s.tap(kF, 0);
    EXPECT_FALSE(flare->visible);

    s.tap(kP, 0); // after burn-out the same flare goes out again
    s.tap(kF, 0);
    EXPECT_TRUE(flare->visible);
    // 600 is where the submarine was moved to, so this is a new release and not the old flare
    // shown again.
    EXPECT_EQ(flare->x, 600.0);
}

TEST(Flare, WithoutATorpedoNothingIsDivertedAndTheNextTorpedoAimsAtTheSubmarine) {
    GameSession s(8);
    MyProjectMain& g = s.game;
    // Calling the handler directly runs no pass, unlike a tap, which is what leaves the torpedo
    // unmade.
    g.onKeyPressed(kP); // straight into a run, before any step made a torpedo
    ASSERT_EQ(inside(g).scene.items()->torpedo, nullptr);
    g.onKeyPressed(kF);
    EXPECT_TRUE(inside(g).scene.submarine()->flare()->visible);
    // The first pass makes the torpedo; it must aim at the submarine although a flare is already
    // out.
    s.pass(0);
    ASSERT_NE(inside(g).scene.items()->torpedo, nullptr);
    EXPECT_EQ(inside(g).scene.items()->torpedo->target, inside(g).scene.submarine());
}
