#pragma once
#include <algorithm>
#include <memory>
#include <vector>

#include "GameObject.h"
#include "IObserver.h"

class BaseEngine;
class IRunState;
class Submarine;
class Terrain;
class Torpedo;

// Spawns and owns the items of a run and the one torpedo in play.
class GameObjectManager final : public IObserver {
  public:
    // run says whether a run is under way (none: never, no batches).
    GameObjectManager(BaseEngine* engine, int capacity, const IRunState* run = nullptr);
    ~GameObjectManager();
    GameObjectManager(const GameObjectManager&) = delete;
    GameObjectManager& operator=(const GameObjectManager&) = delete;

    void onNotify(IObservable* subject) override;
    void reset();
    void spawnBatch(std::vector<GameObject*>& list, int& count);
    void ensureTorpedo();
    // The ground the items are laid on and the submarine a torpedo is made
    // for; handed over when the scene is wired (none: no items, no torpedo).
    void wire(const Terrain* layer, Submarine* target);

    // Calls f(list, count) for the current batch, then the next one, with
    // count never past the list's end.
    template <typename F> void forEachList(F&& f) const {
        f(static_cast<GameObject* const*>(currentList.data()), listed(currentList, currentCount));
        f(static_cast<GameObject* const*>(nextList.data()), listed(nextList, nextCount));
    }

    // Takes an item the caller puts in a list itself (tests build batches
    // so); it is given up with its batch like a spawned one.
    template <class Item> Item* own(std::unique_ptr<Item> item) {
        Item* view = item.get();
        items.push_back(std::move(item));
        return view;
    }

    // The pickups whose rows lay them beside a coin: every row whose turn
    // the coin slot is, through place.
    template <typename Place>
    void placeBesideCoin(int coinSlot, int coinX, int coinY, Place&& place);

    static int listed(const std::vector<GameObject*>& list, int count) {
        return std::min(count, static_cast<int>(list.size()));
    }

    // Items are made on the engine; the game, when there is one, is asked
    // whether a run is under way.
    BaseEngine* engine;
    const IRunState* game;
    int capacity;
    int currentCount = 0;
    int nextCount = 0;
    // The batches as the game reads them: items in spawn order, then a
    // closing null; views of what items below holds.
    std::vector<GameObject*> currentList;
    std::vector<GameObject*> nextList;
    Torpedo* torpedo = nullptr;

  private:
    // Hands an item over to the engine, whose list may still hold it.
    void retire(GameObject* item);
    void retireTorpedo();

    const Terrain* seaFloor = nullptr;
    Submarine* submarine = nullptr;

    // Every item of both batches.
    std::vector<std::unique_ptr<GameObject>> items;
    std::unique_ptr<Torpedo> ownedTorpedo;
};
