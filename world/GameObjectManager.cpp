#include "GameObjectManager.h"

#include <algorithm>

#include "BaseEngine.h"

#include "Coin.h"
#include "Fuel.h"
#include "GameConfig.h"
#include "IRunState.h"
#include "NavalMine.h"
#include "PickupTable.h"
#include "Random.h"
#include "RisingMine.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"

namespace {
namespace spawn = config::spawn;

// True with probability p, from one fresh draw.
bool drawBelow(double p) {
    return Random::next() / static_cast<double>(Random::max) < p;
}
} // namespace

GameObjectManager::GameObjectManager(BaseEngine* engine, int capacity, const IRunState* run)
    : engine(engine), game(run), capacity(capacity) {
    reset();
}

// The engine's list never deletes what the game lists, so everything held
// here is released exactly once, with the vectors.
GameObjectManager::~GameObjectManager() = default;

void GameObjectManager::retire(GameObject* item) {
    auto held =
        std::find_if(items.begin(), items.end(),
                     [item](const std::unique_ptr<GameObject>& p) { return p.get() == item; });
    if (held == items.end())
        return;
    std::unique_ptr<GameObject> given = std::move(*held);
    items.erase(held);
    if (engine)
        engine->retireObject(std::move(given));
}

void GameObjectManager::retireTorpedo() {
    if (ownedTorpedo && engine)
        engine->retireObject(std::move(ownedTorpedo));
    ownedTorpedo.reset();
    torpedo = nullptr;
}

void GameObjectManager::reset() {
    // Still listed by the engine until the game rebuilds its list, so they are
    // handed over to it.
    for (auto* list : {&currentList, &nextList})
        for (GameObject* item : *list)
            if (item)
                retire(item);
    retireTorpedo();
    // One entry at least, so an empty list always has its closing null.
    currentList.assign(std::max(capacity, 1), nullptr);
    nextList.assign(std::max(capacity, 1), nullptr);
    currentCount = 0;
    nextCount = 0;
}

void GameObjectManager::onNotify(IObservable*) {
    if (!game || !game->isRunUnderWay())
        return;
    // The current batch has left the screen with its chunk; the engine's list
    // still holds it, so the engine deletes it after the next rebuild.
    for (GameObject* item : currentList)
        if (item)
            retire(item);
    currentList = std::move(nextList);
    currentCount = nextCount;
    nextList.assign(std::max(capacity, 1), nullptr);
    spawnBatch(nextList, nextCount);
}

// The items laid out in list belong to the manager, whichever list it is.
void GameObjectManager::spawnBatch(std::vector<GameObject*>& list, int& count) {
    list.assign(std::max(capacity, 1), nullptr);
    // The last entry is kept for the closing null.
    const int room = static_cast<int>(list.size()) - 1;
    int n = 0;

    const Terrain* terrain = seaFloor;
    const int pointCount = terrain ? terrain->profilePoints() : 0;
    const std::vector<double> empty;
    const std::vector<double>& ground = terrain ? terrain->nextProfile() : empty;
    const int points = std::min(pointCount, static_cast<int>(ground.size()));

    auto place = [&](std::unique_ptr<GameObject> item) { list[n++] = own(std::move(item)); };

    int i = 1;
    int xLo = spawn::firstX;
    int fuelLeft = spawn::fuelCans;
    int coinSlots = 0;
    while (i < points && n < room) {
        int top = config::window::height;
        for (int j = i - spawn::groundReachBefore; j <= i + spawn::groundReachAfter; ++j)
            if (j >= 0 && j < points && ground[j] < top)
                top = static_cast<int>(ground[j]);
        // Ground above the surface's top row would leave fewer than depthRange
        // depths (or none); clamping keeps the ranges non-empty and the fuel search finite.
        const int depths = std::max(top, 0) + spawn::depthRange;

        bool minePlaced = false;
        if (i % spawn::mineEvery == 1) {
            int x = xLo + Random::next() % spawn::slotWidth;
            int y = Random::next() % depths + spawn::mineTop;
            if (x + spawn::mineWidth < spawn::rightEdge) {
                if (drawBelow(spawn::navalMineChance))
                    place(std::make_unique<NavalMine>(engine, x, y));
                else
                    place(std::make_unique<RisingMine>(engine, x, y));
                minePlaced = true;
                i += spawn::mineSkip;
                xLo += spawn::mineSkipX;
            }
        }
        if (!minePlaced && i % spawn::coinEvery == 1) {
            int x = xLo + Random::next() % spawn::slotWidth;
            int y = Random::next() % depths + spawn::coinTop;
            if (x + spawn::coinWidth < spawn::rightEdge)
                place(std::make_unique<Coin>(engine, x, y));
            if (n < room && fuelLeft > 0 && drawBelow(spawn::fuelChance)) {
                int fx = xLo + Random::next() % spawn::slotWidth;
                int fy;
                // The can keeps clear of the coin drawn in the same slot.
                do {
                    fy = Random::next() % depths + spawn::coinTop;
                } while (!(fy + spawn::canGap <= y || fy >= y + spawn::canGap));
                place(std::make_unique<Fuel>(engine, fx, fy));
                --fuelLeft;
            }
            ++coinSlots;
            placeBesideCoin(coinSlots, x, y, [&](std::unique_ptr<GameObject> item) {
                if (n < room)
                    place(std::move(item));
            });
        }
        i += spawn::pointStep;
        xLo += spawn::stepX;
    }
    list[n] = nullptr;
    count = n + 1;
}

template <typename Place>
void GameObjectManager::placeBesideCoin(int coinSlot, int coinX, int coinY, Place&& place) {
    // Laid out without a draw, so the generator's sequence stays the game's own.
    for (const PickupTable::Row& row : PickupTable::rows()) {
        if (row.everyCoinSlot <= 0 || coinSlot % row.everyCoinSlot != 0)
            continue;
        const int x = coinX + spawn::besideCoinX;
        if (x + row.picture->width() < spawn::rightEdge)
            place(row.make(engine, x, coinY));
    }
}

void GameObjectManager::ensureTorpedo() {
    // A spent torpedo is still listed until the next rebuild; the engine
    // deletes it after it.
    if (torpedo && (!torpedo->visible || torpedo->getX() > config::torpedo::limitX))
        retireTorpedo();
    if (!torpedo && submarine) {
        ownedTorpedo = std::make_unique<Torpedo>(engine, submarine);
        torpedo = ownedTorpedo.get();
    }
}

void GameObjectManager::wire(const Terrain* layer, Submarine* target) {
    seaFloor = layer;
    submarine = target;
}
