#include "UserDataFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string UserDataFolder::preparedPath;
int UserDataFolder::preparedFd = -1;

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

constexpr int kMaxLinkHops = 40;

// Only root or the player may change a folder on the way; one that others
// may write must be sticky, so that no one renames in it what is not theirs.
bool trustedOnTheWay(const struct stat& info, const std::string& where, std::string& reason) {
    if (info.st_uid != 0 && info.st_uid != geteuid()) {
        reason = where + " belongs to another user";
        return false;
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) && !(info.st_mode & S_ISVTX)) {
        reason = where + " may be written by other users";
        return false;
    }
    return true;
}

std::deque<std::string> partsOf(const std::string& path) {
    std::deque<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Opens the folder at an absolute path from the root down, never by its
// path in one go: every folder on the way is checked as it is opened, and
// a link on the way is followed only when root or the player made it (the
// folder itself must not be one). -1 with reason when not usable.
int openFromRoot(const std::string& path, std::string& reason) {
    std::string where = "/";
    struct stat info;
    auto openRoot = [&] {
        where = "/";
        const int root = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (root < 0 || fstat(root, &info) != 0) {
            reason = std::string("/: ") + std::strerror(errno);
        } else if (trustedOnTheWay(info, where, reason)) {
            return root;
        }
        if (root >= 0)
            close(root);
        return -1;
    };
    int fd = openRoot();
    if (fd < 0)
        return -1;
    std::deque<std::string> todo = partsOf(path);
    int hops = 0;
    auto fail = [&](const std::string& why) {
        reason = why;
        close(fd);
        return -1;
    };
    while (!todo.empty()) {
        const std::string part = todo.front();
        todo.pop_front();
        if (part == ".")
            continue;
        const std::string next = part == ".."   ? where.substr(0, where.rfind('/'))
                                 : where == "/" ? "/" + part
                                                : where + "/" + part;
        if (fstatat(fd, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return fail(next + ": " + std::strerror(errno));
        if (S_ISLNK(info.st_mode)) {
            if (todo.empty())
                return fail(next + " is not a folder");
            if (info.st_uid != 0 && info.st_uid != geteuid())
                return fail(next + " is a link another user made");
            char target[PATH_MAX];
            const ssize_t length = readlinkat(fd, part.c_str(), target, sizeof target - 1);
            if (length <= 0 || ++hops > kMaxLinkHops)
                return fail(next + ": " + std::strerror(length <= 0 ? errno : ELOOP));
            const std::string to(target, static_cast<size_t>(length));
            std::deque<std::string> more = partsOf(to);
            todo.insert(todo.begin(), more.begin(), more.end());
            if (to[0] == '/') {
                close(fd);
                fd = openRoot();
                if (fd < 0)
                    return -1;
            }
            continue;
        }
        const int child = openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            return fail(next + (errno == ENOTDIR ? " is not a folder"
                                                 : ": " + std::string(std::strerror(errno))));
        close(fd);
        fd = child;
        where = next.empty() ? "/" : next;
        if (fstat(fd, &info) != 0)
            return fail(where + ": " + std::strerror(errno));
        if (!todo.empty() && !trustedOnTheWay(info, where, reason)) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

// The folder must be the player's alone: another user who could write in
// it could plant links there that the game would write through.
bool safeFolder(int fd, const std::string& folder, const std::vector<std::string>& keptFiles,
                std::string& reason) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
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
        if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(info.st_mode))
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
    if (!makeFolders(folder, reason))
        return std::string();
    const int fd = openFromRoot(folder, reason);
    if (fd < 0)
        return std::string();
    if (!safeFolder(fd, folder, keptFiles, reason)) {
        close(fd);
        return std::string();
    }
    if (preparedFd >= 0)
        close(preparedFd);
    preparedFd = fd;
    preparedPath = folder;
    // Still the folder: what is kept there can be read and shown.
    if (faccessat(fd, ".", W_OK | X_OK, 0) != 0)
        reason = folder + " is not writable";
    return folder + "/";
}

int UserDataFolder::reopen(const std::string& directory) {
    std::string path = directory;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (preparedFd < 0 || path != preparedPath)
        return -1;
    // A descriptor of its own, so a lock taken on it is its own too.
    return openat(preparedFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

std::string UserDataFolder::prepare(const char* name, std::string& reason,
                                    const std::vector<std::string>& keptFiles) {
    return prepareIn(base("XDG_DATA_HOME", ".local/share", reason), name, keptFiles, reason);
}
