#include "UserDataFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

namespace {

std::string realPath(const std::string& path) {
    char* real = realpath(path.c_str(), nullptr);
    std::string result = real ? real : "";
    std::free(real);
    return result;
}

// Where a link in folder leads: its final target, or for a link to a file
// not made yet, that file's place (empty when that is a link again).
std::string linkTarget(const std::string& folder, const std::string& link) {
    std::string where = realPath(link);
    if (!where.empty())
        return where;
    char buffer[4096];
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::string();
    std::string target(buffer, static_cast<size_t>(length));
    if (target[0] != '/')
        target = folder + "/" + target;
    const size_t slash = target.rfind('/');
    const std::string parent = realPath(slash == 0 ? "/" : target.substr(0, slash));
    struct stat info;
    if (parent.empty() || lstat(target.c_str(), &info) == 0)
        return std::string();
    return parent + "/" + target.substr(slash + 1);
}

// The folder must be the player's alone: another user who could write in
// it could plant links there that the game would write through.
bool safeFolder(const std::string& folder, const std::vector<std::string>& keptFiles,
                std::string& reason) {
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        reason = folder + " is not a folder";
        return false;
    }
    if (info.st_uid != geteuid()) {
        reason = folder + " belongs to another user";
        return false;
    }
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        reason = folder + " may be written by other users";
        return false;
    }
    char* real = realpath(folder.c_str(), nullptr);
    if (!real) {
        reason = folder + ": " + std::strerror(errno);
        return false;
    }
    const std::string inside = std::string(real) + "/";
    std::free(real);
    for (const std::string& name : keptFiles) {
        const std::string path = folder + "/" + name;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            continue;
        // A link is followed only to a file directly inside the folder.
        const std::string where = linkTarget(folder, path);
        if (where.empty() || where.compare(0, inside.size(), inside) != 0 ||
            where.find('/', inside.size()) != std::string::npos) {
            reason = path + " is a link out of the folder";
            return false;
        }
    }
    return true;
}

} // namespace

std::string UserDataFolder::prepareIn(const std::string& base, const char* name,
                                      const std::vector<std::string>& keptFiles,
                                      std::string& reason) {
    if (base.empty())
        return std::string();
    std::string folder = base + "/" + name;
    if (!makeFolders(folder, reason) || !safeFolder(folder, keptFiles, reason))
        return std::string();
    // Still the folder: what is kept there can be read and shown.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        reason = folder + " is not writable";
    return folder + "/";
}

std::string UserDataFolder::prepare(const char* name, std::string& reason,
                                    const std::vector<std::string>& keptFiles) {
    return prepareIn(base("XDG_DATA_HOME", ".local/share", reason), name, keptFiles, reason);
}
