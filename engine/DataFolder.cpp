/*
 * Picks the folder that the read-only files are loaded from and builds paths in it. locate finds
 * the executable's own folder and leaves the decision to locateFor, which only returns its choice.
 * Nothing changes until that result is passed to use, which stores it in the static current;
 * folder, isBuildTree and file all read that one string. Paths built by file before a call to use
 * keep the old folder.
 */
#include "DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "WidePath.h"
#endif

namespace {

// Paths are UTF-8 text; std::filesystem on Windows would read a narrow
// string in the ANSI code page instead.
std::filesystem::path fsPath(const std::string& text) {
#ifdef _WIN32
    return std::filesystem::path(WidePath::wide(text));
#else
    return std::filesystem::path(text);
#endif
}

std::string textOf(const std::filesystem::path& path) {
#ifdef _WIN32
    return WidePath::utf8(path.wstring());
#else
    return path.string();
#endif
}

// An empty folder stays empty: a slash added to it would turn relative names into paths from the
// root.
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// With the error_code overload a missing or unreadable probe counts as not found instead of
// throwing.
bool holdsAny(const std::string& folder, const std::vector<std::string>& probeFiles) {
    std::error_code error;
    for (const std::string& probe : probeFiles)
        if (std::filesystem::is_regular_file(fsPath(folder + probe), error))
            return true;
    return false;
}

} // namespace

const char* const DataFolder::buildTreeFolder = "../resources/";
std::string DataFolder::current = DataFolder::buildTreeFolder;

std::string DataFolder::executableFolder() {
#ifdef _WIN32
    // The path can be longer than MAX_PATH: the buffer grows until it fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::string();
        // A result equal to the buffer size means the path was cut off. For 300 characters and a
        // buffer of 260, the call returns 260, the buffer doubles to 520 and the next call returns
        // 300.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::string folder = WidePath::utf8(std::filesystem::path(path).parent_path().wstring());
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    return folder;
#endif
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return std::string();
    return exe.parent_path().string();
}

bool DataFolder::isBuildTreeExecutable(const std::string& executableFolder) {
    std::error_code error;
    return std::filesystem::is_regular_file(fsPath(executableFolder) / "CMakeCache.txt", error);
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
    // An empty value counts as unset; any other is taken as it stands, without looking for the
    // probe files.
    if (chosen && *chosen)
        return withSlash(chosen);
    // An unknown executable (no /proc) may be an installed one: it must
    // not take whatever ../resources/ the working folder offers.
    if (exeFolder.empty())
        return withSlash(configuredFolder ? configuredFolder : "");
    if (isBuildTreeExecutable(exeFolder))
        return buildTreeFolder;
#ifdef _WIN32
    // Unpacked from its zip: the data folder beside the executable.
    const std::string beside = exeFolder + "/data/";
    if (holdsAny(beside, probeFiles))
        return beside;
#endif
    // The parent of /usr/local/bin is /usr/local, which gives /usr/local/share/<name>/. exeFolder
    // must not end in a slash, or parent_path would only strip that.
    std::filesystem::path prefix = fsPath(exeFolder).parent_path();
    std::string installed = textOf(prefix / "share" / name) + "/";
    if (holdsAny(installed, probeFiles))
        return installed;
    // Reached when no probe file was found; this folder is not probed, so a wrong one shows only
    // once a file is opened.
    return withSlash(configuredFolder ? configuredFolder : "");
}

void DataFolder::use(const std::string& folder) {
    current = withSlash(folder);
}

const std::string& DataFolder::folder() {
    return current;
}

// Compares the text, not the place: the same folder written as an absolute path gives false.
bool DataFolder::isBuildTree() {
    return current == buildTreeFolder;
}

std::string DataFolder::file(const char* name) {
    return current + name;
}
