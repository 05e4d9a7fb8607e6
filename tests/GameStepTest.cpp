// The per-pass run logic: distance, play time, points, the collision
// outcomes, the torpedo's retargeting, the flare's landing and both endings.
// Items are put straight into the manager's lists on top of what they should
// touch; passes of 0 ms keep everything where it was put.
#include <algorithm>
#include <gtest/gtest.h>

#include <string>

#include "Coin.h"
#include "CrashedDialogBox.h"
#include "Flare.h"
#include "Fuel.h"
#include "GameHarness.h"
#include "GameObjectManager.h"
#include "NavalMine.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"
#include "WorldProbe.h"

namespace {

// This key starts a run from a fresh session; tapped again during the run it pauses, which is how
// a later test stops the clock.
constexpr int kP = config::keys::play;
constexpr int kF = config::keys::flare;

// Puts an object's collision picture centred on (cx, cy), at rest.
void centreOn(GameObject* object, int cx, int cy) {
    // A fatal assertion leaves just this helper, not the test that called it. A missing picture
    // therefore marks the test as failed while the object stays where it was.
    SDL_Surface* picture = object->getImageSurface();
    ASSERT_NE(picture, nullptr);
    // With both fields at zero, getX() and getY() report nothing but the fixed distance between
    // the object's position and its collision picture.
    object->x = 0.0;
    object->y = 0.0;
    const int offsetX = object->getX(); // mines test their picture 18 pixels in
    const int offsetY = object->getY();
    // Taking the offset away makes the picture, not the raw position, land on the target. For a
    // mine with offset 18 and a picture 40 wide, cx 700 gives x = 700 - 20 - 18 = 662; getX() then
    // reports 680 and the middle is 700.
    object->x = cx - picture->w / 2 - offsetX;
    object->y = cy - picture->h / 2 - offsetY;
    // Current and previous screen positions must match, or the object would seem to have moved
    // since the last pass. The redraw area is marked last, once the coordinates are final.
    object->currentScreenX = object->previousScreenX = static_cast<int>(object->x);
    object->currentScreenY = object->previousScreenY = static_cast<int>(object->y);
    object->markRedrawArea();
}

// Starts each test with a session of its own that is already in Playing. The session must be
// declared before g, because members are initialised in declaration order and g refers into it.
struct Run : ::testing::Test {
    GameSession s{23};
    MyProjectMain& g = s.game;
    // Number of items added so far, which is also the next free slot. It starts at 0 whatever the
    // list holds, so the first add() takes over the list from its beginning.
    int items = 0;

    void SetUp() override {
        // A fatal failure in here makes googletest skip the test body, so the tests may use the
        // torpedo without checking it for null first.
        s.tap(kP, 0);
        ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
        ASSERT_NE(inside(g).scene.items()->torpedo, nullptr);
    }

    // Looked up anew on every call, so a test sees the torpedo that the manager holds at that
    // moment and not one remembered from the start of the run.
    Torpedo* torpedo() { return inside(g).scene.items()->torpedo; }
    // getX() is the left edge, so half the picture's width is added; the result is in whole
    // pixels.
    int subCentreX() { return inside(g).scene.submarine()->getX() + Submarine::image.width() / 2; }
    int subCentreY() { return inside(g).scene.submarine()->getY() + Submarine::image.height() / 2; }

    // Adds an item to the manager's current list (which then owns it).
    template <class T> T* add(int cx, int cy) {
        auto& m = *inside(g).scene.items();
        auto* item = m.own(std::make_unique<T>(&g, 0, 0));
        centreOn(item, cx, cy);
        m.currentList[items++] = item;
        // The list ends with a null entry, which the next add() overwrites with its item.
        // currentCount includes that entry: one item gives 2, two items give 3.
        m.currentList[items] = nullptr;
        m.currentCount = items + 1;
        return item;
    }
    GameObject* addKind(ObjectKind kind, int cx, int cy) {
        switch (kind) {
        case ObjectKind::Mine:
            return add<NavalMine>(cx, cy);
        case ObjectKind::Coin:
            return add<Coin>(cx, cy);
        default:
            return add<Fuel>(cx, cy);
        }
    }
    // Returned as std::string so that EXPECT_EQ compares the text; two plain char pointers would
    // be compared by address.
    std::string title() { return inside(g).scene.crashedDialog()->shownTitle(); }
};

// SpentTorpedo means a torpedo lying in the right place but already invisible, which must no
// longer affect what it overlaps.
enum class Actor { Submarine, Torpedo, SpentTorpedo };

// One row of the table: the situation before the pass, then what must hold after it. Rows are
// filled in by position, so a field added or moved here has to be matched in every row.
struct Outcome {
    const char* name;
    Actor actor;
    ObjectKind kind;
    bool itemVisible;
    bool itemExploding;
    // After one pass:
    bool runEnded;
    int points;
    bool itemVisibleAfter;
    // Compared for mines alone, since the other kinds have no such state.
    bool detonated;
    // Compared just in rows where a live torpedo is the actor; in the others the value is a
    // placeholder.
    bool torpedoVisibleAfter;
    double fuelAfter;
};

} // namespace

// Every row plays in a new session, whose local s and g hide the fixture's members of the same
// names. Nothing one row does to the points, the fuel or the lists can leak into the next.
TEST_F(Run, EveryCollisionOutcome) {
    // Some rules to read from the rows: an invisible item has no effect, a mine that is already
    // exploding still ends the run, and a torpedo removes coins and cans without giving points or
    // fuel.
    const Outcome rows[] = {
        // name, actor, kind, visible, exploding | ended, points, visible, detonated,
        // torpedo visible, fuel
        {"sub/mine", Actor::Submarine, ObjectKind::Mine, true, false, true, 0, true, false, true,
         40.0},
        {"sub/exploding mine", Actor::Submarine, ObjectKind::Mine, true, true, true, 0, true, false,
         true, 40.0},
        {"sub/gone mine", Actor::Submarine, ObjectKind::Mine, false, false, false, 0, false, false,
         true, 40.0},
        {"sub/coin", Actor::Submarine, ObjectKind::Coin, true, false, false, 1, false, false, true,
         40.0},
        {"sub/gone coin", Actor::Submarine, ObjectKind::Coin, false, false, false, 0, false, false,
         true, 40.0},
        {"sub/fuel", Actor::Submarine, ObjectKind::Fuel, true, false, false, 0, false, false, true,
         100.0},
        {"sub/gone fuel", Actor::Submarine, ObjectKind::Fuel, false, false, false, 0, false, false,
         true, 40.0},
        {"torpedo/mine", Actor::Torpedo, ObjectKind::Mine, true, false, false, 0, true, true, false,
         40.0},
        {"torpedo/gone mine", Actor::Torpedo, ObjectKind::Mine, false, false, false, 0, false,
         false, true, 40.0},
        {"torpedo/coin", Actor::Torpedo, ObjectKind::Coin, true, false, false, 0, false, false,
         true, 40.0},
        {"torpedo/fuel", Actor::Torpedo, ObjectKind::Fuel, true, false, false, 0, false, false,
         true, 40.0},
        {"spent torpedo/coin", Actor::SpentTorpedo, ObjectKind::Coin, true, false, false, 0, true,
         false, false, 40.0},
        {"spent torpedo/mine", Actor::SpentTorpedo, ObjectKind::Mine, true, false, false, 0, true,
         false, false, 40.0},
    };
    for (const Outcome& row : rows) {
        SCOPED_TRACE(row.name);
        GameSession s(23);
        MyProjectMain& g = s.game;
        s.tap(kP, 0);
        Torpedo* torpedo = inside(g).scene.items()->torpedo;
        ASSERT_NE(torpedo, nullptr);
        // Tank and bar start from the same 40, so the two checks at the end can share one expected
        // value. A pass of 0 ms burns nothing, hence the exact 40.0 in rows where no can is taken.
        inside(*inside(g).scene.submarine()).fuel = 40.0;
        inside(g).scene.statusBar()->showFuel(40.0);

        int cx = inside(g).scene.submarine()->getX() + Submarine::image.width() / 2;
        int cy = inside(g).scene.submarine()->getY() + Submarine::image.height() / 2;
        // Torpedo rows meet their item at (700, 200), away from the submarine. Were the submarine
        // in reach, touching the torpedo would end the run and hide the outcome under test.
        if (row.actor != Actor::Submarine) {
            cx = 700;
            cy = 200;
            centreOn(torpedo, cx, cy);
            torpedo->visible = row.actor == Actor::Torpedo;
        }
        GameObject* item = nullptr;
        switch (row.kind) {
        case ObjectKind::Mine:
            // The manager takes ownership, so the raw pointer can still be read after the pass,
            // when the item may have been collected.
            item = inside(g).scene.items()->own(std::make_unique<NavalMine>(&g, 0, 0));
            break;
        case ObjectKind::Coin:
            item = inside(g).scene.items()->own(std::make_unique<Coin>(&g, 0, 0));
            break;
        default:
            item = inside(g).scene.items()->own(std::make_unique<Fuel>(&g, 0, 0));
            break;
        }
        centreOn(item, cx, cy);
        item->visible = row.itemVisible;
        // Stays null for coins and cans, which skips the mine's own state both here and in the
        // checks.
        auto* mine = row.kind == ObjectKind::Mine ? static_cast<NavalMine*>(item) : nullptr;
        if (mine)
            mine->exploding = row.itemExploding;
        auto& m = *inside(g).scene.items();
        m.currentList[0] = item;
        m.currentList[1] = nullptr;
        m.currentCount = 2;

        s.pass(0);
        EXPECT_EQ(inside(g).flow.state(), row.runEnded ? GameState::GameOver : GameState::Playing);
        if (row.runEnded) {
            EXPECT_STREQ(inside(g).scene.crashedDialog()->shownTitle(), "CRASHED");
        }
        EXPECT_EQ(inside(g).rules.run().points, row.points);
        EXPECT_EQ(item->visible, row.itemVisibleAfter);
        if (mine) {
            EXPECT_EQ(mine->detonated, row.detonated);
            // A mine explodes afterwards if this pass set it off or if it was exploding before. A
            // mine rammed by the submarine is neither, so it must stay as it was.
            EXPECT_EQ(mine->exploding, row.detonated || row.itemExploding);
        }
        // A spent torpedo has been handed back to the manager by now.
        if (row.actor == Actor::Torpedo) {
            EXPECT_EQ(torpedo->visible, row.torpedoVisibleAfter);
        }
        EXPECT_EQ(inside(*inside(g).scene.submarine()).fuel, row.fuelAfter);
        EXPECT_EQ(inside(g).scene.statusBar()->shownFuel(), row.fuelAfter);
    }
}

TEST_F(Run, EverythingTouchedInOneStepIsCollected) {
    // The coins sit 20 pixels either side of the submarine's centre, so both touch it in the same
    // pass. Stopping at the first contact would give 1 point instead of 2.
    Coin* a = add<Coin>(subCentreX() - 20, subCentreY());
    Coin* b = add<Coin>(subCentreX() + 20, subCentreY());
    s.pass(0);
    EXPECT_EQ(inside(g).rules.run().points, 2);
    EXPECT_FALSE(a->visible);
    EXPECT_FALSE(b->visible);
    EXPECT_EQ(inside(g).flow.state(), GameState::Playing);
}

TEST_F(Run, ACoinAndAMineInOneStepGiveThePointAndEndTheRun) {
    add<NavalMine>(subCentreX(), subCentreY());
    // The coin comes after the mine in the list: the walk goes on past the crash.
    Coin* coin = add<Coin>(subCentreX() + 10, subCentreY());
    s.pass(0);
    EXPECT_EQ(inside(g).flow.state(), GameState::GameOver);
    EXPECT_EQ(title(), "CRASHED");
    EXPECT_EQ(inside(g).rules.run().points, 1);
    EXPECT_FALSE(coin->visible);
    EXPECT_TRUE(inside(g).clock.isFrozen());
}

TEST_F(Run, TheTorpedoSinksTheSubmarineAndStaysOnTheGameOverScreen) {
    centreOn(torpedo(), subCentreX(), subCentreY());
    s.pass(0);
    EXPECT_EQ(inside(g).flow.state(), GameState::GameOver);
    EXPECT_EQ(title(), "CRASHED");
    EXPECT_TRUE(torpedo()->visible);
    // Being visible is not enough: the torpedo must also still be among the game's objects once
    // the run has ended.
    const auto& list = g.getObjects();
    EXPECT_NE(std::find(list.begin(), list.end(), torpedo()), list.end());
}

TEST_F(Run, ATorpedoSpentOnAMineInTheSameStepStillSinksTheSubmarine) {
    const int right = inside(g).scene.submarine()->getX() + Submarine::image.width();
    // Torpedo's tail over the submarine's bow, its nose in a mine clear of the submarine.
    centreOn(torpedo(), right - 10 + Torpedo::image.width() / 2, subCentreY());
    NavalMine* mine = add<NavalMine>(right + 6 + NavalMine::mineImage.width() / 2, subCentreY());
    s.pass(0);
    EXPECT_TRUE(mine->detonated);
    EXPECT_FALSE(torpedo()->visible);
    EXPECT_EQ(inside(g).flow.state(), GameState::GameOver);
    EXPECT_EQ(title(), "CRASHED");
}

// The sea floor counts on either chunk of the near layer.
TEST_F(Run, SeaFloorContactOnEitherChunk) {
    // Offset -1260 puts x 500 on the next chunk, -100 on the current one.
    for (double offset : {-1260.0, -100.0}) {
        SCOPED_TRACE(offset);
        {
            // Submarine, torpedo and flare each get their own session, since the submarine's
            // contact ends the run and would spoil the other two checks.
            GameSession s2(23);
            MyProjectMain& g2 = s2.game;
            s2.tap(kP, 0);
            inside(*inside(g2).scene.nearTerrain()).offset = offset;
            // Subtracting the picture's height puts the submarine's lower edge at y 750.
            inside(g2).scene.submarine()->setPosition(500, 750 - Submarine::image.height());
            s2.pass(0);
            EXPECT_EQ(inside(g2).flow.state(), GameState::GameOver);
            EXPECT_STREQ(inside(g2).scene.crashedDialog()->shownTitle(), "CRASHED");
        }
        {
            GameSession s2(23);
            MyProjectMain& g2 = s2.game;
            s2.tap(kP, 0);
            inside(*inside(g2).scene.nearTerrain()).offset = offset;
            Torpedo* t = inside(g2).scene.items()->torpedo;
            centreOn(t, 500, 740);
            s2.pass(0);
            // For the torpedo the floor is the end, but the run goes on; the same contact by the
            // submarine is a crash.
            EXPECT_FALSE(t->visible);
            EXPECT_EQ(inside(g2).flow.state(), GameState::Playing);
        }
        {
            GameSession s2(23);
            MyProjectMain& g2 = s2.game;
            s2.tap(kP, 0);
            inside(*inside(g2).scene.nearTerrain()).offset = offset;
            s2.tap(kF, 0);
            Flare* flare = inside(g2).scene.submarine()->flare();
            ASSERT_TRUE(flare->sinking);
            flare->x = 500;
            flare->y = 735;
            flare->currentScreenX = flare->previousScreenX = 500;
            flare->currentScreenY = flare->previousScreenY = 735;
            flare->markRedrawArea();
            s2.pass(0);
            EXPECT_FALSE(flare->sinking); // lies on the floor and burns on
            EXPECT_TRUE(flare->visible);
        }
    }
}

TEST_F(Run, AFlareInOpenWaterKeepsSinking) {
    s.tap(kF, 0);
    Flare* flare = inside(g).scene.submarine()->flare();
    // Five passes of 16 ms are 80 ms of sinking: enough to move the flare down, too little to
    // bring it to the floor.
    s.passes(5, 16);
    EXPECT_TRUE(flare->sinking);
    EXPECT_GT(flare->y, 250.0 + Submarine::image.height());
}

TEST_F(Run, AnEmptyTankWinsOverACrashInTheSameStep) {
    // Both endings are due in one pass: the hull is at the depth used for floor contact above, and
    // 0.5 is below the fuel limit of 1. The title tells which was chosen.
    inside(g).scene.submarine()->setPosition(500, 750 - Submarine::image.height());
    inside(*inside(g).scene.submarine()).fuel = 0.5;
    s.pass(0);
    EXPECT_EQ(inside(g).flow.state(), GameState::GameOver);
    EXPECT_EQ(title(), "OUT OF FUEL");
    EXPECT_TRUE(inside(g).clock.isFrozen());
}

// The limit itself belongs to the ending side. The row with 1.0000001 shows that the comparison
// uses the full double: cut to an int it would be 1 and end the run.
TEST(FuelLimit, TheRunEndsAtOneUnitOrLess) {
    const struct {
        double fuel;
        bool ends;
    } rows[] = {{1.0, true}, {0.0, true}, {-3.0, true}, {1.0000001, false}, {50.0, false}};
    for (auto& row : rows) {
        SCOPED_TRACE(row.fuel);
        GameSession s(2);
        s.tap(kP, 0);
        inside(*inside(s.game).scene.submarine()).fuel = row.fuel;
        s.pass(0);
        EXPECT_EQ(inside(s.game).flow.state(), row.ends ? GameState::GameOver : GameState::Playing);
        if (row.ends) {
            EXPECT_STREQ(inside(s.game).scene.crashedDialog()->shownTitle(), "OUT OF FUEL");
        }
    }
}

TEST_F(Run, DistanceAndPlayTimeFollowTheGameClock) {
    // Ten passes of 100 ms make one second, so the distance must equal the speed at rest, about
    // 13.53 metres. The state is asserted first because an ended run would have stopped the clock
    // early.
    s.passes(10, 100);
    ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
    // At rest: 70 x 70 x 0.00276190476 metres per second.
    EXPECT_NEAR(inside(g).rules.run().distance, 70.0 * 70.0 * 0.00276190476, 1e-9);
    EXPECT_NEAR(inside(g).rules.run().playTime, 1.0, 1e-12);
}

// Tracing two rows: 99.9 + 0.2165 = 100.1165 passes 100, giving one point and 200 as the next
// goal. 199.9 becomes 200.1165, which passes 100 and 200, so two points come and the goal is 300.
TEST(Milestones, EveryMilestoneReachedGivesOnePoint) {
    // One 16 ms step at rest adds about 0.2165 metres.
    const struct {
        double distance;
        int milestone;
        int points;
        int nextMilestone;
    } rows[] = {
        {99.5, 100, 0, 100},  // not reached yet
        {99.9, 100, 1, 200},  // reached
        {100.0, 100, 1, 200}, // already there
        {199.9, 100, 2, 300}, // one long step past two milestones
        {850.0, 100, 8, 900}, // far behind: every one counts
        {150.0, 200, 0, 200},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.distance);
        GameSession s(2);
        s.tap(kP, 0);
        inside(s.game).rules.run().distance = row.distance;
        // Set by hand so that distance and milestone can be far apart, as in the row with 850
        // metres and a first goal of 100.
        inside(s.game).rules.setNextMilestone(row.milestone);
        s.pass(16);
        EXPECT_EQ(inside(s.game).rules.run().points, row.points);
        EXPECT_EQ(inside(s.game).rules.nextMilestone(), row.nextMilestone);
    }
}

TEST_F(Run, PointsAfterALongStepStillCome) {
    inside(g).rules.run().distance = 199.9;
    s.pass(16);
    EXPECT_EQ(inside(g).rules.run().points, 2);
    // The next goal is 300 by now. This step ends at about 300.1165, so exactly one more point is
    // due.
    inside(g).rules.run().distance = 299.9;
    s.pass(16);
    EXPECT_EQ(inside(g).rules.run().points, 3);
    EXPECT_EQ(inside(g).rules.nextMilestone(), 400);
}

TEST_F(Run, TheShownHighscoreFollowsThePointsOneStepLater) {
    inside(g).rules.run().highscore = 3;
    add<Coin>(subCentreX(), subCentreY());
    inside(g).rules.run().points = 3;
    s.pass(0);
    // The coin raises the points to 4 after this pass has already compared them with the
    // highscore, so the new figure shows up in the following pass.
    EXPECT_EQ(inside(g).rules.run().points, 4);
    EXPECT_EQ(inside(g).rules.run().highscore, 3);
    s.pass(0);
    EXPECT_EQ(inside(g).rules.run().highscore, 4);

    // A negative record compares as a huge unsigned value: never beaten.
    inside(g).rules.run().highscore = -2;
    s.pass(0);
    EXPECT_EQ(inside(g).rules.run().highscore, -2);
}

TEST_F(Run, TheTorpedoTurnsBackToTheSubmarineAfterPassingTheFlare) {
    s.tap(kF, 0);
    Flare* flare = inside(g).scene.submarine()->flare();
    ASSERT_EQ(torpedo()->target, flare);
    // Listed, in open water above the submarine, its nose past the flare.
    g.rebuildObjectList();
    centreOn(torpedo(), flare->getX() + 30, 160);
    // The first pass merely notes that the flare has been passed and keeps it as the target; the
    // second acts on that note and picks the submarine.
    s.pass(16);
    EXPECT_EQ(torpedo()->target, flare);
    EXPECT_TRUE(torpedo()->targetPassed);
    s.pass(16);
    EXPECT_EQ(torpedo()->target, inside(g).scene.submarine());
}

TEST_F(Run, NothingRunsWhileTheClockIsStopped) {
    add<Coin>(subCentreX(), subCentreY());
    s.tap(kP, 16); // paused
    // Read after the pausing tap, so that any distance from the tap's own pass is not mistaken for
    // movement during the pause.
    const double distance = inside(g).rules.run().distance;
    s.passes(10, 100);
    EXPECT_EQ(inside(g).rules.run().distance, distance);
    EXPECT_EQ(inside(g).rules.run().points, 0); // no collisions either
}

TEST_F(Run, AFuelCanFillsTheTankAndTellsTheStatusBarAtOnce) {
    inside(*inside(g).scene.submarine()).fuel = 12.0;
    inside(g).scene.statusBar()->showFuel(12.0);
    Fuel* can = add<Fuel>(subCentreX(), subCentreY());
    // Straight through the outcome, before the submarine's own update reports.
    EXPECT_FALSE(inside(g).rules.submarineTouches(inside(g).scene.submarine(), can));
    // A can fills the tank to 100 whatever was left: 12 here and 40 in the table above end at the
    // same value, so it does not add a fixed amount.
    EXPECT_EQ(inside(*inside(g).scene.submarine()).fuel, 100.0);
    EXPECT_EQ(inside(g).scene.statusBar()->shownFuel(), 100.0);
    EXPECT_FALSE(can->visible);
}
