#include "ObjectList.h"

#include <algorithm>

#include "DisplayableObject.h"

void ObjectList::replace(const std::vector<DisplayableObject*>& list) {
    objects = list;
    changed = true;
    ++listVersion;
}

void ObjectList::destroy() {
    changed = true;
    ++listVersion;
    // Taken out first, so nothing deleted stays listed while it goes.
    std::vector<DisplayableObject*> listed;
    listed.swap(objects);
    for (DisplayableObject* object : listed)
        delete object;
}

void ObjectList::update(int time) {
    changed = false;
    updatedInWalk.clear();
    bool replaced = false;
    for (size_t i = 0; i < objects.size(); ++i) {
        DisplayableObject* object = objects[i];
        // Only after a replacement can an object come round a second time.
        if (replaced &&
            std::find(updatedInWalk.begin(), updatedInWalk.end(), object) != updatedInWalk.end())
            continue;
        updatedInWalk.push_back(object);
        object->update(time);
        if (changed) {
            // A list replaced mid-walk (a new chunk, new items): the walk goes
            // on over the new list, so no object loses this pass's time.
            changed = false;
            replaced = true;
            i = static_cast<size_t>(-1);
        }
    }
}
