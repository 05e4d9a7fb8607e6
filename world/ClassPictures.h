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
        // Not drawn before a run (the explosion strip, the largest by far):
        // it may be decoded after the first frame.
        bool afterFirstFrame = false;
    };

    static std::vector<Entry> all();
    static std::vector<std::string> files();
    // Loads every picture not loaded yet; false, with one line on stderr
    // naming it, at the first that is missing.
    static bool loadAll();
    // The same, except that a picture that may wait is only checked
    // (ImageSurface::checkPng) and left for loadRest; one that fails the
    // check is loaded at once, so a missing or cut file is still named here.
    static bool loadForFirstFrame();
    // Loads what loadForFirstFrame left; false, with the one line, at the
    // first that does not load.
    static bool loadRest();
};
