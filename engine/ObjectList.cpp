/*
 * Holds the drawing list steady while it is walked. replace, adopt and destroy each make a Change,
 * which is applied at once or, between beginWalk and endWalk, queued in waiting until endWalk
 * applies it. The list itself is raw pointers; adopted and retired hold the objects it owns.
 */
#include "ObjectList.h"

#include <algorithm>

#include "DisplayableObject.h"

// list is the whole new contents for Replace, the one object for Append, and empty for Destroy.
struct ObjectList::Change {
    enum class Kind { Replace, Append, Destroy } kind;
    std::vector<DisplayableObject*> list;
};

namespace {
bool holds(const std::vector<DisplayableObject*>& list, const DisplayableObject* object) {
    return std::find(list.begin(), list.end(), object) != list.end();
}
} // namespace

ObjectList::ObjectList() = default;

ObjectList::~ObjectList() {
    // Nothing listed outlives the list's own objects.
    objects.clear();
}

void ObjectList::replace(const std::vector<DisplayableObject*>& list) {
    Change change{Change::Kind::Replace, list};
    changed = true;
    if (walking)
        waiting.push_back(std::move(change));
    else
        apply(change);
}

void ObjectList::adopt(std::unique_ptr<DisplayableObject> object) {
    Change change{Change::Kind::Append, {object.get()}};
    // Ownership passes at once even during a walk; only the listing waits. The raw pointer had to
    // be taken above, before this move empties object.
    adopted.push_back(std::move(object));
    changed = true;
    if (walking)
        waiting.push_back(std::move(change));
    else
        apply(change);
}

void ObjectList::retire(std::unique_ptr<DisplayableObject> object) {
    if (object)
        retired.push_back(std::move(object));
}

void ObjectList::destroy() {
    Change change{Change::Kind::Destroy, {}};
    changed = true;
    if (walking)
        waiting.push_back(std::move(change));
    else
        apply(change);
}

void ObjectList::apply(Change& change) {
    ++listVersion;
    switch (change.kind) {
    case Change::Kind::Replace:
        objects = std::move(change.list);
        // Must follow the assignment, since it keeps whatever the new objects still list.
        dropRetired();
        break;
    case Change::Kind::Append:
        objects.push_back(change.list.front());
        break;
    case Change::Kind::Destroy: {
        objects.clear();
        // Taken out first, so nothing deleted is held while it goes.
        std::vector<std::unique_ptr<DisplayableObject>> owned, given;
        owned.swap(adopted);
        given.swap(retired);
        break;
    }
    }
}

void ObjectList::dropRetired() {
    retired.erase(std::remove_if(retired.begin(), retired.end(),
                                 [this](const std::unique_ptr<DisplayableObject>& object) {
                                     return !holds(objects, object.get());
                                 }),
                  retired.end());
}

void ObjectList::beginWalk() {
    changed = false;
    walking = true;
}

void ObjectList::endWalk() {
    walking = false;
    // Applied in the order asked; a change applied may not ask for more.
    std::vector<Change> asked;
    asked.swap(waiting);
    for (Change& change : asked)
        apply(change);
}

void ObjectList::update(int time) {
    beginWalk();
    for (DisplayableObject* object : objects)
        object->update(time);
    if (!changed) {
        endWalk();
        return;
    }
    // Objects a change listed anew (a new chunk's items) get the pass's
    // update too, after the walk, in list order, each once.
    updated = objects;
    // The copy above has to come first, because this applies the waiting changes to objects.
    endWalk();
    // With A and B listed, if A's update asks for the list A, C, then B is still updated in the
    // first walk and C alone joins here. Another round follows only if C's update asks for a
    // change too.
    while (changed) {
        joined.clear();
        for (DisplayableObject* object : objects)
            if (!holds(updated, object))
                joined.push_back(object);
        // Only beginWalk clears changed, so without this exit a change that lists nothing new
        // would loop for ever.
        if (joined.empty())
            break;
        beginWalk();
        for (DisplayableObject* object : joined)
            object->update(time);
        updated.insert(updated.end(), joined.begin(), joined.end());
        endWalk();
    }
}
