// No object loses a pass when the near sea floor makes a new chunk in the
// middle of the object walk: the items spawned along it, and everything
// listed after the layer, still move in that pass, so an item lying on the
// floor stays where it was put on it, at the paced loop's 16 ms passes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "GameHarness.h"
#include "GameObjectManager.h"
#include "IObserver.h"
#include "Submarine.h"
#include "Terrain.h"
#include "WorldProbe.h"

namespace {

constexpr int kP = config::keys::play;
constexpr int kRestart = config::keys::restart;
constexpr double kChunk = config::terrain::chunkWidthD;

// Records, when the near layer has made a chunk, where each new item lies
// on it (its x from the chunk's left edge).
struct SpawnWatch : IObserver {
    const Scene& scene;
    std::map<GameObject*, double> placeOnChunk;
    int chunks = 0;
    explicit SpawnWatch(const Scene& scene) : scene(scene) {}
    void onNotify(IObservable*) override {
        ++chunks;
        for (GameObject* item : scene.items()->nextList)
            if (item)
                placeOnChunk[item] = item->x - (inside(*scene.nearTerrain()).offset + kChunk);
    }
};

} // namespace

TEST(NoLostPass, ItemsKeepTheirPlaceOnTheSeaFloorOverTwentyNewChunks) {
    GameSession s(5);
    MyProjectMain& g = s.game;
    GameProbe probe = inside(g);
    SpawnWatch watch(probe.scene);
    probe.scene.nearTerrain()->attach(&watch);
    s.tap(kP);
    int checked = 0;
    double worst = 0.0;
    while (watch.chunks < 20) {
        // A run that ended starts again; its items are new ones.
        if (inside(g).flow.state() != GameState::Playing) {
            watch.placeOnChunk.clear();
            s.tap(kRestart);
            ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
            continue;
        }
        // Kept in fuel, so that runs last long enough to see chunks go by.
        inside(*probe.scene.submarine()).fuel = config::submarine::fullTank;
        s.pass(16);
        GameObjectManager& m = *probe.scene.items();
        auto check = [&](const std::vector<GameObject*>& list, double chunkLeft) {
            for (GameObject* item : list) {
                auto placed = item ? watch.placeOnChunk.find(item) : watch.placeOnChunk.end();
                if (placed == watch.placeOnChunk.end())
                    continue;
                const double off = std::fabs(item->x - chunkLeft - placed->second);
                worst = std::max(worst, off);
                ++checked;
            }
        };
        if (inside(g).flow.state() != GameState::Playing)
            continue;
        check(m.nextList, inside(*probe.scene.nearTerrain()).offset + kChunk);
        check(m.currentList, inside(*probe.scene.nearTerrain()).offset);
    }
    probe.scene.nearTerrain()->detach(&watch);
    EXPECT_GT(checked, 1000);
    // Less than a pixel off, at any pass of any item's life.
    EXPECT_LT(worst, 1.0);
}
