#pragma once
#include <string>
#include <vector>

class Image;

// Every class picture with its file, in the order they are loaded: the
// pickups' pictures from their table, then the rest. Loading, the data
// folder's recognition and the tests all read this one list.
class ClassPictures {
  public:
    struct Entry {
        const char* file;
        Image* image;
    };

    static std::vector<Entry> all();
    static std::vector<std::string> files();
    // Loads every picture not loaded yet; false, with one line on stderr
    // naming it, at the first that is missing.
    static bool loadAll();
};
