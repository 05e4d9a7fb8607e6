#pragma once
#include <cstddef>
#include <memory>
#include <vector>

class DisplayableObject;

// The engine's list of displayable objects in drawing order (later ones
// over earlier ones). It never changes during a walk: a replacement, an
// addition or a teardown asked for meanwhile is applied once the walk is
// over. It borrows what its makers own, and owns only what it is handed
// (objects an engine lists as its own, and objects their owner gave up
// while they may still be listed).
class ObjectList {
  public:
    ObjectList();
    ~ObjectList();
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;

    const std::vector<DisplayableObject*>& items() const { return objects; }
    bool empty() const { return objects.empty(); }
    std::size_t size() const { return objects.size(); }
    DisplayableObject* operator[](std::size_t i) const { return objects[i]; }

    // The list becomes `list`, borrowed.
    void replace(const std::vector<DisplayableObject*>& list);
    // Lists an object at the end and owns it until destroy.
    void adopt(std::unique_ptr<DisplayableObject> object);
    // An object its owner gave up, that a walk or the list may still reach:
    // deleted when the list next takes contents without it.
    void retire(std::unique_ptr<DisplayableObject> object);
    // Empties the list and deletes everything it owns.
    void destroy();
    // Bumped whenever the list takes other contents.
    unsigned version() const { return listVersion; }

    // A walk over items(); what is asked of the list meanwhile waits for
    // endWalk. changedInWalk: something was asked since the walk began.
    void beginWalk();
    void endWalk();
    bool changedInWalk() const { return changed; }
    // Every listed object's update; an object the walk's changes list anew
    // gets its update after it, so none loses the pass's time.
    void update(int time);

  private:
    friend class EngineProbe;

    struct Change;
    void apply(Change& change);
    // Deletes the given-up objects no longer listed.
    void dropRetired();

    // Set when a change is asked for; cleared as a walk begins.
    bool changed = false;
    bool walking = false;
    std::vector<DisplayableObject*> objects;
    unsigned listVersion = 0;
    std::vector<Change> waiting;
    std::vector<std::unique_ptr<DisplayableObject>> adopted;
    std::vector<std::unique_ptr<DisplayableObject>> retired;
    // Scratch for update after a change: the objects updated so far, and
    // those the change listed anew (kept: a pass allocates nothing).
    std::vector<DisplayableObject*> updated, joined;
};
