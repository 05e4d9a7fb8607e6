#include "RecordFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>
#include <utility>

#include "DataFile.h"
#include "UserDataFolder.h"

namespace {

constexpr int kMaxLinkHops = 40;
constexpr std::size_t kSuffixLength = 6;

std::string errorText(int error) {
    return std::strerror(error);
}

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A name for a temporary file; O_EXCL makes it safe, this only makes a clash
// unlikely. Not the game's generator: saving must not change its sequence.
std::string temporarySuffix(int attempt) {
    unsigned long long x = static_cast<unsigned long long>(
                               std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           (static_cast<unsigned long long>(getpid()) << 32) ^
                           static_cast<unsigned long long>(attempt);
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string suffix;
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
        // splitmix64 step
        x += 0x9E3779B97F4A7C15ULL;
        unsigned long long z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        suffix += letters[z % (sizeof letters - 1)];
    }
    return suffix;
}

bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

RecordFile::RecordFile(std::string path, std::size_t bound)
    : filePath(std::move(path)), limit(bound) {}

RecordFile::Status RecordFile::read(std::string& content) {
    content.clear();
    reason.clear();
    // In the player's record folder: through the folder opened at start-up.
    std::string name;
    if (const int folderFd = openHeldFolder(name); folderFd != -1) {
        if (folderFd < 0)
            return Status::Refused;
        const int fd = openat(folderFd, name.c_str(),
                              O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        const int error = errno;
        close(folderFd);
        if (fd < 0)
            return openFailed(error);
        return readOpen(fd, content, nullptr);
    }
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    int fd = open(filePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return openFailed(errno);
    return readOpen(fd, content, nullptr);
}

int RecordFile::openHeldFolder(std::string& name) {
    const std::size_t slash = filePath.rfind('/');
    if (slash == std::string::npos)
        return -1;
    const int folderFd = UserDataFolder::reopen(filePath.substr(0, slash + 1));
    if (folderFd < 0)
        return -1;
    name = filePath.substr(slash + 1);
    if (!resolveIn(folderFd, name)) {
        close(folderFd);
        return -2;
    }
    return folderFd;
}

bool RecordFile::resolveIn(int folderFd, std::string& name) {
    // A link is followed only to a file directly in the same folder: the
    // folder is known by the open descriptor, never by a path someone could
    // swap, and so is the file written.
    struct stat folder {};
    if (fstat(folderFd, &folder) != 0) {
        reason = errorText(errno);
        return false;
    }
    for (int hops = 0;; ++hops) {
        if (name.empty() || name == "." || name == "..") {
            reason = errorText(EISDIR);
            return false;
        }
        struct stat info {};
        if (fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return true; // none yet, or the open tells why
        if (!S_ISLNK(info.st_mode))
            return true;
        char target[PATH_MAX];
        const ssize_t length = readlinkat(folderFd, name.c_str(), target, sizeof target);
        if (hops == kMaxLinkHops || length < 0 ||
            static_cast<std::size_t>(length) >= sizeof target) {
            reason = errorText(hops == kMaxLinkHops ? ELOOP : length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        const std::string next(target, static_cast<std::size_t>(length));
        const std::size_t slash = next.rfind('/');
        name = slash == std::string::npos ? next : next.substr(slash + 1);
        if (slash == std::string::npos)
            continue;
        const std::string where = slash == 0 ? "/" : next.substr(0, slash);
        const int whereFd =
            where[0] == '/' ? open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                            : openat(folderFd, where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat whereInfo {};
        const bool same = whereFd >= 0 && fstat(whereFd, &whereInfo) == 0 &&
                          whereInfo.st_dev == folder.st_dev && whereInfo.st_ino == folder.st_ino;
        if (whereFd >= 0)
            close(whereFd);
        if (!same) {
            reason = "a link out of its folder";
            return false;
        }
    }
}

RecordFile::Status RecordFile::openFailed(int error) {
    if (error == ENOENT)
        return Status::Missing;
    reason = errorText(error);
    return Status::Refused;
}

RecordFile::Status RecordFile::readOpen(int fd, std::string& content, int* mode) {
    // The same bounded read as the data files', at the record's bound.
    const bool read = DataFile::readOpen(fd, limit, content, reason, mode);
    close(fd);
    return read ? Status::Read : Status::Refused;
}

bool RecordFile::resolve(std::string& directory, std::string& name) {
    // A log that is a symbolic link is updated where it points, so the link
    // stays a link; a dangling link gets its target made.
    std::string path = filePath;
    int hops = 0;
    for (;; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT)
                break;
            reason = errorText(errno);
            return false;
        }
        if (!S_ISLNK(info.st_mode))
            break;
        if (hops == kMaxLinkHops) {
            reason = errorText(ELOOP);
            return false;
        }
        char target[PATH_MAX];
        ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) {
            reason = errorText(length < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        std::string next(target, static_cast<std::size_t>(length));
        path = !next.empty() && next[0] == '/' ? next : directoryOf(path) + "/" + next;
    }
    std::size_t slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    directory = directoryOf(path);
    if (name.empty() || name == "." || name == "..") {
        reason = errorText(EISDIR);
        return false;
    }
    return true;
}

bool RecordFile::lockDirectory(int directoryFd, int waitMs) {
    // The directory itself is locked: it needs no file of its own, which a
    // read-only folder could not hold anyway. Another game holds the lock
    // for a few milliseconds; a program that holds it longer is not waited
    // for beyond waitMs, so the game never hangs.
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (flock(directoryFd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true; // no locks on this file system: the rename alone stays atomic
        auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (waited.count() >= waitMs) {
            reason = "locked by another program";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void RecordFile::removeLeftovers(int directoryFd, const std::string& name) {
    // Temporary files are only made under the lock, so any found now were
    // left by a writer that was killed mid-write.
    int listFd = dup(directoryFd);
    if (listFd < 0)
        return;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        close(listFd);
        return;
    }
    const std::string prefix = name + ".tmp.";
    while (dirent* entry = readdir(dir)) {
        std::string entryName = entry->d_name;
        if (entryName.size() != prefix.size() + kSuffixLength ||
            entryName.compare(0, prefix.size(), prefix) != 0)
            continue;
        struct stat info {};
        if (fstatat(directoryFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode))
            unlinkat(directoryFd, entry->d_name, 0);
    }
    closedir(dir);
}

bool RecordFile::writeTemporary(int directoryFd, const std::string& name,
                                const std::string& content, int mode, std::string& temporary) {
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = name + ".tmp." + temporarySuffix(attempt);
        // Made here and now, never through a link someone planted.
        fd = openat(directoryFd, temporary.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            reason = errorText(errno);
            return false;
        }
    }
    if (fd < 0) {
        reason = errorText(EEXIST);
        return false;
    }
    if (mode >= 0)
        fchmod(fd, static_cast<mode_t>(mode)); // the new file keeps the old one's mode if it can
    bool ok = writeAll(fd, content) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        reason = errorText(error);
        unlinkat(directoryFd, temporary.c_str(), 0);
    }
    return ok;
}

RecordFile::Outcome RecordFile::fail(const std::string& why) {
    reason = why;
    return Outcome::Failed;
}

RecordFile::Outcome RecordFile::replace(const Decision& decide, int waitMs) {
    reason.clear();
    std::string directory;
    std::string name;
    if (const int folderFd = openHeldFolder(name); folderFd != -1) {
        if (folderFd < 0)
            return Outcome::Failed;
        Outcome outcome = replaceIn(folderFd, name, decide, waitMs);
        close(folderFd);
        return outcome;
    }
    if (!resolve(directory, name))
        return Outcome::Failed;
    int directoryFd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0)
        return fail(errorText(errno));
    Outcome outcome = replaceIn(directoryFd, name, decide, waitMs);
    // Closing the directory releases the lock.
    close(directoryFd);
    return outcome;
}

RecordFile::Outcome RecordFile::replaceInFolder(int folderFd, const Decision& decide, int waitMs) {
    reason.clear();
    const std::size_t slash = filePath.rfind('/');
    const std::string name = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return fail(errorText(EISDIR));
    return replaceIn(folderFd, name, decide, waitMs);
}

RecordFile::Outcome RecordFile::replaceIn(int directoryFd, const std::string& name,
                                          const Decision& decide, int waitMs) {
    if (!lockDirectory(directoryFd, waitMs))
        return Outcome::Busy;

    // What is on file now, which another game may have written since.
    std::string current;
    int mode = -1;
    Status status;
    int fd = openat(directoryFd, name.c_str(),
                    O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        status = openFailed(errno);
    else
        status = readOpen(fd, current, &mode);
    if (status == Status::Refused)
        return Outcome::Failed;

    std::string replacement;
    if (!decide(status, current, replacement))
        return Outcome::Kept;
    // The reader's bound is the writer's: a file written past it would be
    // refused from then on, and every later save with it.
    if (replacement.size() > limit) {
        reason = "would be larger than " + std::to_string(limit) + " bytes";
        return Outcome::Failed;
    }

    removeLeftovers(directoryFd, name);
    std::string temporary;
    if (!writeTemporary(directoryFd, name, replacement, mode, temporary))
        return Outcome::Failed;
    if (renameat(directoryFd, temporary.c_str(), directoryFd, name.c_str()) != 0) {
        reason = errorText(errno);
        unlinkat(directoryFd, temporary.c_str(), 0);
        return Outcome::Failed;
    }
    // The rename itself on disk, so a crash after the save keeps it.
    fsync(directoryFd);
    return Outcome::Written;
}
