#pragma once
#include <string>
#include <vector>

// Where the program's read-only files are: decided once at start-up, then
// every picture and font path is built from it. Until then it is the
// build-tree folder ../resources/, so programs that never decide (the tests)
// behave as they always have.
class DataFolder {
  public:
    // The choice, in order: the folder named by the environment variable
    // overrideVariable; ../resources/ when it holds any of probeFiles (the
    // build tree); <executable's folder>/../share/<name>/ when it holds any
    // of them (an install under any prefix); otherwise configuredFolder.
    // Any one file is enough, so a damaged folder is still the one used and
    // its missing files are reported by their own paths.
    static std::string locate(const char* overrideVariable,
                              const std::vector<std::string>& probeFiles, const char* name,
                              const char* configuredFolder);

    // Makes folder (with or without a trailing slash) the one used from now on.
    static void use(const std::string& folder);
    static const std::string& folder();
    // True while the folder is the build tree's ../resources/.
    static bool isBuildTree();

    // The path of a file in the folder.
    static std::string file(const char* name);

    static const char* const buildTreeFolder;

  private:
    static std::string current;
};
