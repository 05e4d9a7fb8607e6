// The scene on its own, built on a plain engine: every object made and
// wired, the drawing order in each state, what moves in which state, and
// a rebuild or release leaving no old view behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "BaseEngine.h"
#include "ClassPictures.h"
#include "CrashedDialogBox.h"
#include "Flare.h"
#include "GameObjectManager.h"
#include "Harness.h"
#include "HelpDialogBox.h"
#include "KeysDialogBox.h"
#include "MainDialogBox.h"
#include "PausedDialogBox.h"
#include "RunModel.h"
#include "Scene.h"
#include "Shark.h"
#include "StartedEngineSuite.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"
#include "Waves.h"
#include "WorldProbe.h"

namespace {

// Builds a real scene on a started engine before each test and checks it through its accessors,
// its drawing lists and the probes. The tests compare object addresses, so they tell which object
// is listed or wired and not just that one exists. Each test changes the scene by one route, such
// as a state shown, a torpedo made, a rebuild or a release, and then reads the result. The run is
// declared before the scene because members are destroyed in reverse order, and the crashed dialog
// keeps the run's address.
class SceneTest : public StartedEngineSuite {
  protected:
    void SetUp() override { scene.build(*engine, run); }

    RunModel run;
    Scene scene;
};

} // namespace

TEST_F(SceneTest, BuildsEveryObjectAndWiresThem) {
    ASSERT_TRUE(scene.isBuilt());
    EXPECT_EQ(scene.at(SceneSlot::FarTerrain), scene.farTerrain());
    EXPECT_EQ(scene.at(SceneSlot::NearTerrain), scene.nearTerrain());
    EXPECT_EQ(scene.at(SceneSlot::Submarine), scene.submarine());
    EXPECT_EQ(scene.at(SceneSlot::Waves), scene.waves());
    EXPECT_EQ(scene.at(SceneSlot::StatusBar), scene.statusBar());
    for (DisplayableObject* o : std::vector<DisplayableObject*>{
             scene.shark1(), scene.shark2(), scene.mainDialog(), scene.crashedDialog(),
             scene.pausedDialog(), scene.helpDialog(), scene.keysDialog()})
        EXPECT_NE(o, nullptr);
    EXPECT_NE(scene.items(), nullptr);
    // Compares addresses: the dialog must point at this very run, since a copy would not follow
    // later changes to it.
    EXPECT_EQ(scene.crashedDialog()->shownRun(), &run);
    EXPECT_STREQ(scene.crashedDialog()->shownTitle(), "CRASHED");
    // The manager was handed the submarine: a torpedo is made for it.
    scene.items()->ensureTorpedo();
    EXPECT_NE(scene.items()->torpedo, nullptr);
}

// A freshly built scene has no items or torpedo in its lists, so each expected list is exactly the
// six fixed layers followed by the state's own tail. Playing, for instance, gives 6 + 2 = 8
// entries.
TEST_F(SceneTest, ListsTheLayersThenWhatEachStateShowsOnTop) {
    struct Case {
        GameState state;
        std::vector<DisplayableObject*> tail;
    };
    const Case cases[] = {
        {GameState::Menu, {scene.mainDialog()}},
        {GameState::Playing, {scene.submarine(), scene.submarine()->flare()}},
        {GameState::GameOver, {scene.submarine(), scene.crashedDialog()}},
        {GameState::Paused, {scene.submarine(), scene.pausedDialog()}},
        {GameState::Help, {scene.helpDialog()}},
        {GameState::Keys, {scene.keysDialog()}},
    };
    const std::vector<DisplayableObject*> head = {scene.farTerrain(), scene.shark1(),
                                                  scene.shark2(),     scene.nearTerrain(),
                                                  scene.waves(),      scene.statusBar()};
    for (const Case& c : cases) {
        std::vector<DisplayableObject*> expected = head;
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        // Vector equality checks length, order and every pointer, so an extra, missing or swapped
        // object fails. The cast prints the state's number in the message.
        EXPECT_EQ(scene.listFor(c.state), expected) << static_cast<int>(c.state);
    }
}

TEST_F(SceneTest, ListsTheItemsAndTheTorpedoBetweenTheLayers) {
    scene.items()->ensureTorpedo();
    const auto list = scene.listFor(GameState::Playing);
    const auto near = std::find(list.begin(), list.end(), scene.nearTerrain());
    const auto torpedo = std::find(list.begin(), list.end(), scene.items()->torpedo);
    // A torpedo that is not found gives end(), which would count as lying after every listed
    // object, so its presence is settled before positions are compared.
    ASSERT_NE(torpedo, list.end());
    EXPECT_LT(torpedo, near);
    EXPECT_GT(torpedo, std::find(list.begin(), list.end(), scene.shark2()));
}

TEST_F(SceneTest, TheLayersScrollAndTheSubmarineSteersOnlyInSomeStates) {
    struct Case {
        GameState state;
        bool moving;
        bool steering;
    };
    // The rows run on one scene in this order, so Help must set the layers moving again after
    // GameOver and Paused have stopped them.
    const Case cases[] = {
        {GameState::Menu, true, false},      {GameState::Playing, true, true},
        {GameState::GameOver, false, false}, {GameState::Paused, false, false},
        {GameState::Help, true, false},      {GameState::Keys, true, false},
    };
    for (const Case& c : cases) {
        scene.showState(c.state);
        // Only whether the layer moves is checked, not how fast.
        EXPECT_EQ(inside(*scene.nearTerrain()).speed != 0.0, c.moving) << static_cast<int>(c.state);
        EXPECT_EQ(inside(*scene.farTerrain()).speed != 0.0, c.moving) << static_cast<int>(c.state);
        EXPECT_EQ(inside(*scene.submarine()).frozen, !c.steering) << static_cast<int>(c.state);
    }
}

TEST_F(SceneTest, ARebuildOrAReleaseLeavesNoOldViewBehind) {
    // The old objects go before the new ones come (the sanitizer tree
    // catches a view left on a freed one).
    scene.build(*engine, run);
    ASSERT_TRUE(scene.isBuilt());
    // Six layers, the submarine and its flare: anything left listed from the first build would
    // push the count past 8.
    EXPECT_EQ(scene.listFor(GameState::Playing).size(), 8u);
    EXPECT_EQ(scene.crashedDialog()->shownRun(), &run);
    scene.release();
    EXPECT_FALSE(scene.isBuilt());
    EXPECT_EQ(scene.submarine(), nullptr);
    EXPECT_EQ(scene.keysDialog(), nullptr);
    for (SceneSlot slot : {SceneSlot::FarTerrain, SceneSlot::NearTerrain, SceneSlot::Submarine,
                           SceneSlot::Waves, SceneSlot::StatusBar})
        EXPECT_EQ(scene.at(slot), nullptr);
    // A released scene must give an empty list and not one of null pointers, which code walking
    // the list would have to guard against.
    EXPECT_TRUE(scene.listFor(GameState::Menu).empty());
}
