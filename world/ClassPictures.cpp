/*
 * Pairs each picture file with the shared image it fills, and loads by walking that list. The list
 * is built afresh on each call, but its entries point at the same images, so a later load sees
 * what an earlier one did.
 */
#include "ClassPictures.h"

#include "DataFolder.h"
#include "Flare.h"
#include "GameConfig.h"
#include "NavalMine.h"
#include "PickupTable.h"
#include "Shark.h"
#include "Submarine.h"
#include "Torpedo.h"
#include "Waves.h"

std::vector<ClassPictures::Entry> ClassPictures::all() {
    namespace files = config::files;
    std::vector<Entry> entries;
    for (const PickupTable::Row& row : PickupTable::rows())
        entries.push_back({row.file, row.picture});
    const Entry others[] = {
        {files::mine, &NavalMine::mineImage},
        {files::chain, &NavalMine::chainImage},
        {files::lights, &NavalMine::lightsImage},
        {files::explosion, &NavalMine::explosionImage, true},
        {files::flare, &Flare::image},
        {files::torpedo, &Torpedo::image},
        {files::shark, &Shark::image},
        {files::submarine, &Submarine::image},
        {files::waves, &Waves::image},
    };
    entries.insert(entries.end(), std::begin(others), std::end(others));
    return entries;
}

std::vector<std::string> ClassPictures::files() {
    std::vector<std::string> names;
    for (const Entry& entry : all())
        names.emplace_back(entry.file);
    return names;
}

bool ClassPictures::loadAll() {
    // Stops at the first failure; pictures loaded before it stay loaded.
    for (const Entry& entry : all())
        if (!entry.image->require(DataFolder::file(entry.file).c_str()))
            return false;
    return true;
}

bool ClassPictures::loadForFirstFrame() {
    for (const Entry& entry : all()) {
        const std::string path = DataFolder::file(entry.file);
        // A picture waits only if it is marked, not yet loaded and its file passes the check;
        // otherwise require runs now and decides the result.
        if (entry.afterFirstFrame && !entry.image->loaded && ImageSurface::checkPng(path.c_str()))
            continue;
        if (!entry.image->require(path.c_str()))
            return false;
    }
    return true;
}

bool ClassPictures::loadRest() {
    // The whole list will do, since pictures already loaded are not loaded again.
    return loadAll();
}
