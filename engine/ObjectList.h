#pragma once
#include <cstddef>
#include <vector>

class DisplayableObject;

// The engine's list of displayable objects in drawing order (later ones
// over earlier ones), which it borrows from whoever made them.
class ObjectList {
  public:
    const std::vector<DisplayableObject*>& items() const { return objects; }
    bool empty() const { return objects.empty(); }
    std::size_t size() const { return objects.size(); }
    DisplayableObject* operator[](std::size_t i) const { return objects[i]; }

    // Replaces the list; an object walk in progress stops.
    void replace(const std::vector<DisplayableObject*>& list);
    // Deletes the listed objects and empties the list.
    void destroy();
    // Bumped whenever the list is replaced.
    unsigned version() const { return listVersion; }

    // A walk begins: nothing has changed the list yet.
    void beginWalk() { changed = false; }
    bool changedInWalk() const { return changed; }
    // Every object's update, the walk going on over a list replaced by one
    // of them, no object updated twice.
    void update(int time);

  private:
    friend class EngineProbe;

    // Set when the list is destroyed or replaced; stops an object walk.
    bool changed = false;
    std::vector<DisplayableObject*> objects;
    // The objects update has updated in its current walk.
    std::vector<DisplayableObject*> updatedInWalk;
    unsigned listVersion = 0;
};
