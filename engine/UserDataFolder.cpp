#include "UserDataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Makes every missing folder along an absolute path, private to the user
// (the base directory rules ask 0700 for folders made on the user's behalf).
bool makeFolders(const std::string& path, std::string& reason) {
    for (size_t end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path[end] != '/')
            continue;
        std::string part = path.substr(0, end);
        if (isDirectory(part))
            continue;
        if (mkdir(part.c_str(), 0700) != 0 && !(errno == EEXIST && isDirectory(part))) {
            reason = "cannot make " + part + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

} // namespace

std::string UserDataFolder::base(const char* variable, const char* homeDefault,
                                 std::string& reason) {
    std::string folder;
    const char* value = std::getenv(variable);
    // Only an absolute value counts; a relative or empty one is ignored.
    if (value && value[0] == '/') {
        folder = value;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || home[0] != '/' || !isDirectory(home)) {
            reason = "no home folder (HOME is unset or not a folder)";
            return std::string();
        }
        folder = std::string(home) + "/" + homeDefault;
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string UserDataFolder::prepareIn(const std::string& base, const char* name,
                                      std::string& reason) {
    if (base.empty())
        return std::string();
    std::string folder = base + "/" + name;
    if (!makeFolders(folder, reason))
        return std::string();
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        reason = folder + " is not writable";
        return std::string();
    }
    return folder + "/";
}

std::string UserDataFolder::prepare(const char* name, std::string& reason) {
    return prepareIn(base("XDG_DATA_HOME", ".local/share", reason), name, reason);
}
