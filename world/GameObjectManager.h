#pragma once
#include <algorithm>
#include <vector>

#include "IObserver.h"

class BaseEngine;
class GameObject;
class MyProjectMain;
class Torpedo;

// Spawns and owns the items of a run and the one torpedo in play.
class GameObjectManager final : public IObserver {
  public:
    GameObjectManager(BaseEngine* engine, int capacity);
    ~GameObjectManager();
    GameObjectManager(const GameObjectManager&) = delete;
    GameObjectManager& operator=(const GameObjectManager&) = delete;

    void onNotify(IObservable* subject) override;
    void reset();
    void spawnBatch(std::vector<GameObject*>& list, int& count);
    void ensureTorpedo();

    // Calls f(list, count) for the current batch, then the next one, with
    // count never past the list's end.
    template <typename F> void forEachList(F&& f) const {
        f(static_cast<GameObject* const*>(currentList.data()), listed(currentList, currentCount));
        f(static_cast<GameObject* const*>(nextList.data()), listed(nextList, nextCount));
    }

    // Deletes the items and torpedoes given up since the last call. The game
    // calls it once its object list no longer holds them, so no walk can
    // reach a deleted object.
    void releaseRetired();

    static int listed(const std::vector<GameObject*>& list, int count) {
        return std::min(count, static_cast<int>(list.size()));
    }

    MyProjectMain* game;
    int capacity;
    int currentCount = 0;
    int nextCount = 0;
    std::vector<GameObject*> currentList;
    std::vector<GameObject*> nextList;
    Torpedo* torpedo = nullptr;
    std::vector<GameObject*> retired;
};
