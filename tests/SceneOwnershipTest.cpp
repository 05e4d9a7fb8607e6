// The game owns its scene; the engine's list only borrows it. Dropping the
// list through the engine's operation must never free what the game holds
// (the sanitizer build turns a slip into a failure here).
#include <gtest/gtest.h>

#include "EngineProbe.h"
#include "GameHarness.h"
#include "GameObjectManager.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "WorldProbe.h"

namespace {

constexpr int kP = config::keys::play;

TEST(SceneOwnership, DestroyObjectsThroughTheEngineLeavesTheSceneAlive) {
    GameSession s;
    ASSERT_EQ(s.startResult, 0);
    s.tap(kP);
    s.passes(12); // the first batch of items is listed too
    ASSERT_EQ(inside(s.game).flow.state(), GameState::Playing);
    ASSERT_GT(inside(s.game).scene.items()->nextCount, 1);

    BaseEngine& engine = s.game;
    engine.destroyObjects();
    EXPECT_TRUE(s.game.getObjects().empty());
    EXPECT_EQ(inside(s.game).objectListChanged, 1);

    // Every scene object is still there and in use.
    auto* submarine = static_cast<Submarine*>(s.game.getSceneObject(SceneSlot::Submarine));
    ASSERT_NE(submarine, nullptr);
    EXPECT_GT(inside(*submarine).fuel, 0.0);
    s.passes(10);
    s.game.createObjects();
    s.game.rebuildObjectList();
    ASSERT_FALSE(s.game.getObjects().empty());
    EXPECT_NE(s.game.getObjects()[0], nullptr);
    s.passes(10);
}

TEST(SceneOwnership, DestroyObjectsTwiceAndAtTeardownIsHarmless) {
    GameSession s;
    ASSERT_EQ(s.startResult, 0);
    s.game.destroyObjects();
    s.game.destroyObjects();
    s.passes(3);
}

} // namespace
