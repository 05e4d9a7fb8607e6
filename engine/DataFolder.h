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
    // overrideVariable; for a program in its build tree, ../resources/ as
    // ever; for an installed one <executable's folder>/../share/<name>/ when
    // it holds any of probeFiles (an install under any prefix), otherwise
    // configuredFolder. Where it is started never decides: an installed
    // program does not look at ../resources/ at all.
    static std::string locate(const char* overrideVariable,
                              const std::vector<std::string>& probeFiles, const char* name,
                              const char* configuredFolder);
    // The same for an executable in executableFolder (empty: unknown, taken
    // as installed: the configured folder).
    static std::string locateFor(const std::string& executableFolder, const char* overrideVariable,
                                 const std::vector<std::string>& probeFiles, const char* name,
                                 const char* configuredFolder);

    // The running executable's folder, empty where /proc is not mounted.
    static std::string executableFolder();
    // A build tree is the folder CMake builds in: it holds CMakeCache.txt.
    static bool isBuildTreeExecutable(const std::string& executableFolder);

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
