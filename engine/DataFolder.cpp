/*
 * Decides which folder data files are read from and builds their paths. locate tries an
 * environment override, then the build tree, then a share folder beside the executable's own
 * folder, then the configured folder. It only returns its choice: use must be called to store it
 * in current, from which folder, isBuildTree and file answer.
 */
#include "DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// An empty folder stays empty, as a slash would turn it into the root.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// Passing an error code makes a missing or unreadable probe count as absent instead of throwing.
bool holdsAny(const std::string& folder, const std::vector<std::string>& probeFiles) {
    std::error_code error;
    for (const std::string& probe : probeFiles)
        if (std::filesystem::is_regular_file(folder + probe, error))
            return true;
    return false;
}

} // namespace

const char* const DataFolder::buildTreeFolder = "../resources/";
std::string DataFolder::current = DataFolder::buildTreeFolder;

std::string DataFolder::executableFolder() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::string();
    return exe.parent_path().string();
}

bool DataFolder::isBuildTreeExecutable(const std::string& executableFolder) {
    std::error_code error;
    return std::filesystem::is_regular_file(
        std::filesystem::path(executableFolder) / "CMakeCache.txt", error);
}

std::string DataFolder::locate(const char* overrideVariable,
                               const std::vector<std::string>& probeFiles, const char* name,
                               const char* configuredFolder) {
    return locateFor(executableFolder(), overrideVariable, probeFiles, name, configuredFolder);
}

std::string DataFolder::locateFor(const std::string& exeFolder, const char* overrideVariable,
                                  const std::vector<std::string>& probeFiles, const char* name,
                                  const char* configuredFolder) {
    const char* chosen = overrideVariable ? std::getenv(overrideVariable) : nullptr;
    // An empty variable counts as unset; a set one wins without any probing.
    if (chosen && *chosen)
        return withSlash(chosen);
    // An unknown executable (no /proc) may be an installed one: it must
    // not take whatever ../resources/ the working folder offers.
    if (exeFolder.empty())
        return withSlash(configuredFolder ? configuredFolder : "");
    if (isBuildTreeExecutable(exeFolder))
        return buildTreeFolder;
    // An executable in /usr/games gives the prefix /usr and so /usr/share/<name>/, taken only if
    // it holds a probe file.
    std::filesystem::path prefix = std::filesystem::path(exeFolder).parent_path();
    std::string installed = (prefix / "share" / name).string() + "/";
    if (holdsAny(installed, probeFiles))
        return installed;
    return withSlash(configuredFolder ? configuredFolder : "");
}

void DataFolder::use(const std::string& folder) {
    current = withSlash(folder);
}

const std::string& DataFolder::folder() {
    return current;
}

bool DataFolder::isBuildTree() {
    return current == buildTreeFolder;
}

// Plain joining works because use stores a non-empty folder with its trailing slash.
std::string DataFolder::file(const char* name) {
    return current + name;
}
