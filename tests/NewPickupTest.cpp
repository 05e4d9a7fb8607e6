// A new kind of pickup needs its class and a row in the pickup table, and
// nothing else: here a pearl worth five points, added in the test build
// only, is spawned along the sea floor, drawn and collected.
#include <gtest/gtest.h>

#include <algorithm>

#include "GameHarness.h"
#include "GameObjectManager.h"
#include "IRunEffects.h"
#include "PickupItem.h"
#include "PickupTable.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"

namespace {

class Pearl : public PickupItem {
  public:
    Pearl(BaseEngine* engine, int x, int y)
        : PickupItem(engine, ObjectKind::Pickup, x, y, image, "coin.png") {}
    static Image image;

  protected:
    void collect(IRunEffects& run) override { run.scorePoints(5); }
};
Image Pearl::image;

// The row lives as long as one test.
struct PearlRow {
    PearlRow() {
        PickupTable::rows().push_back({"coin.png", &Pearl::image, &PickupTable::make<Pearl>, 2});
    }
    ~PearlRow() { PickupTable::rows().pop_back(); }
};

Pearl* firstPearl(GameObjectManager& manager) {
    Pearl* found = nullptr;
    manager.forEachList([&](GameObject* const* list, int count) {
        for (int i = 0; i < count && !found; ++i)
            if (auto* pearl = dynamic_cast<Pearl*>(list[i]); pearl && pearl->visible)
                found = pearl;
    });
    return found;
}

bool listed(MyProjectMain& game, DisplayableObject* object) {
    const auto& list = game.getObjects();
    return std::find(list.begin(), list.end(), object) != list.end();
}

TEST(NewPickup, AClassAndATableRowMakeAPickupThatIsSpawnedDrawnAndCollected) {
    PearlRow row;
    GameSession s(21);
    ASSERT_EQ(0, s.startResult);
    ASSERT_TRUE(Pearl::image.loaded) << "loaded with the other class pictures";
    MyProjectMain& game = s.game;

    s.tap(config::keys::play);
    ASSERT_EQ(GameState::Playing, inside(game).flow.state());
    s.passes(12); // the first batch
    Pearl* pearl = firstPearl(*inside(game).scene.items());
    ASSERT_NE(pearl, nullptr) << "no pearl in the batch";

    // Drawn once on screen: brought in at once rather than after a long
    // drift past the torpedo.
    pearl->x = 600.0;
    pearl->currentScreenX = 600;
    s.pass(0);
    ASSERT_EQ(GameState::Playing, inside(game).flow.state());
    ASSERT_TRUE(listed(game, pearl));
    const int x = pearl->getX();
    const int y = pearl->getY();
    int drawn = 0;
    for (int dy = 0; dy < Pearl::image.height(); ++dy)
        for (int dx = 0; dx < Pearl::image.width(); ++dx)
            if (harness::pixel(game.getScreen(), x + dx, y + dy) !=
                harness::pixel(game.getBackground(), x + dx, y + dy))
                ++drawn;
    EXPECT_GT(drawn, Pearl::image.width() * Pearl::image.height() / 4);

    // Touched by the submarine: its own effect, then it is gone.
    const int points = inside(game).rules.run().points;
    const int coins = s.sounds->plays(Sound::Coin);
    inside(game).scene.submarine()->setPosition(x, y);
    s.pass(0);
    EXPECT_FALSE(pearl->visible);
    EXPECT_EQ(inside(game).rules.run().points, points + 5);
    EXPECT_EQ(s.sounds->plays(Sound::Coin), coins + 1);
}

} // namespace
