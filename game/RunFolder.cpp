#include "RunFolder.h"

#include <sys/stat.h>
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <filesystem>
#endif

#include "RecordFile.h"
#ifndef _WIN32
#include "UserDataFolder.h"
#endif

namespace {
constexpr const char* suffix = ".fdrun";
// A run file is written when the run has ended; it never holds up the game
// for another program's lock.
constexpr int lockWaitMs = 0;
} // namespace

RunFolder::RunFolder(const std::string& recordPath) {
    if (recordPath.empty())
        return;
    const std::size_t slash = lastSeparator(recordPath);
    recordFolder = slash == std::string::npos ? std::string() : recordPath.substr(0, slash + 1);
    folder = recordFolder + "runs/";
}

#ifndef _WIN32
int RunFolder::openRuns(bool make, std::string& why) const {
    if (folder.empty()) {
        why = "no record folder";
        return -1;
    }
    // Reached as the record is: through the folder held open, else the
    // record's folder opened once; runs/ by its name there, never by a path
    // someone could swap.
    int parent = UserDataFolder::reopen(recordFolder);
    if (parent < 0)
        parent = open(recordFolder.empty() ? "." : recordFolder.c_str(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
        why = errno == ENOENT ? "no record folder" : std::strerror(errno);
        return -1;
    }
    // Made private to the player.
    if (make && mkdirat(parent, "runs", 0700) != 0 && errno != EEXIST) {
        why = std::strerror(errno);
        close(parent);
        return -1;
    }
    const int runs = openat(parent, "runs", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    close(parent);
    if (runs < 0)
        why = error == ENOTDIR || error == ELOOP ? "runs is not a folder" : std::strerror(error);
    return runs;
}
#endif

bool RunFolder::isRunName(const std::string& n) {
    // YYYYMMDD-HHMMSS-NNN-free-PPPPPP.fdrun or ...-daily-...: NNN orders
    // the runs that end in the same second.
    auto digits = [&](std::size_t from, std::size_t count) {
        for (std::size_t i = from; i < from + count; ++i)
            if (i >= n.size() || n[i] < '0' || n[i] > '9')
                return false;
        return true;
    };
    if (!digits(0, 8) || n.size() < 20 || n[8] != '-' || !digits(9, 6) || n[15] != '-' ||
        !digits(16, 3) || n[19] != '-')
        return false;
    std::size_t at = 20;
    if (n.compare(at, 5, "free-") == 0)
        at += 5;
    else if (n.compare(at, 6, "daily-") == 0)
        at += 6;
    else
        return false;
    return digits(at, 6) && n.size() == at + 6 + std::strlen(suffix) &&
           n.compare(at + 6, std::string::npos, suffix) == 0;
}

int RunFolder::pointsOfName(const std::string& n) {
    const std::size_t at = n.compare(20, 5, "free-") == 0 ? 25 : 26;
    return std::atoi(n.substr(at, 6).c_str());
}

std::string RunFolder::keep(const RunFile& run, std::time_t endedAt, std::string& why) {
    why.clear();
    if (folder.empty()) {
        why = "no record folder";
        return std::string();
    }
#ifdef _WIN32
    std::error_code error;
    const std::filesystem::path here = std::filesystem::u8path(folder);
    if (!std::filesystem::exists(here.parent_path().parent_path(), error)) {
        why = "no record folder";
        return std::string();
    }
    std::filesystem::create_directory(here, error);
    if (!std::filesystem::is_directory(here, error) ||
        std::filesystem::is_symlink(std::filesystem::u8path(folder.substr(0, folder.size() - 1)),
                                    error)) {
        why = "runs is not a folder";
        return std::string();
    }
    std::tm utc{};
    gmtime_s(&utc, &endedAt);
#else
    const int runsFd = openRuns(true, why);
    if (runsFd < 0)
        return std::string();
    std::tm utc{};
    gmtime_r(&endedAt, &utc);
#endif
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    char pointsText[16];
    std::snprintf(pointsText, sizeof pointsText, "%06d", std::clamp(run.points, 0, 999999));
    const std::string content = run.text();
#ifdef _WIN32
    const std::vector<std::string> held = names();
#else
    const std::vector<std::string> held = namesIn(runsFd);
#endif
    std::string name;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char order[48];
        std::snprintf(order, sizeof order, "%s-%03d-", stamp, attempt);
        const std::size_t orderLength = std::strlen(order);
        if (std::any_of(held.begin(), held.end(), [&](const std::string& h) {
                return h.compare(0, orderLength, order) == 0;
            }))
            continue;
        name = std::string(order) + (run.daily ? "daily-" : "free-") + pointsText + suffix;
        // A run file's own bound, not a record's.
        RecordFile file(folder + name, RunFile::maxBytes);
        bool taken = false;
        const auto decide = [&](RecordFile::Status status, const std::string&,
                                std::string& replacement) {
            // Never over another run (two ended in the same second).
            taken = status != RecordFile::Status::Missing;
            replacement = content;
            return !taken;
        };
#ifdef _WIN32
        const RecordFile::Outcome outcome = file.replace(decide, lockWaitMs);
#else
        const RecordFile::Outcome outcome = file.replaceInFolder(runsFd, decide, lockWaitMs);
#endif
        if (outcome == RecordFile::Outcome::Written)
            break;
        name.clear();
        if (!taken) {
            why = file.why();
            break;
        }
    }
    if (name.empty() && why.empty())
        why = "a thousand runs ended in the same second";
#ifdef _WIN32
    if (!name.empty())
        prune();
#else
    if (!name.empty())
        prune(runsFd);
    close(runsFd);
#endif
    return name;
}

bool RunFolder::load(const std::string& name, RunFile& run, std::string& why) const {
#ifdef _WIN32
    return RunFile::load(folder + name, run, why);
#else
    const int runsFd = openRuns(false, why);
    if (runsFd < 0)
        return false;
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd =
        openat(runsFd, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    const int error = errno;
    close(runsFd);
    if (fd < 0) {
        why = std::strerror(error);
        return false;
    }
    const bool read = RunFile::loadOpen(fd, run, why);
    close(fd);
    return read;
#endif
}

std::string RunFolder::bestTrack(const std::string& date) const {
    std::string best;
    int bestPoints = -1;
    for (const std::string& name : names()) {
        if (name.find("-daily-") == std::string::npos || pointsOfName(name) <= bestPoints)
            continue;
        RunFile run;
        std::string why;
        if (load(name, run, why) && run.daily && run.date == date && !run.track.empty() &&
            run.points > bestPoints) {
            bestPoints = run.points;
            best = run.track;
        }
    }
    return best;
}

std::vector<std::string> RunFolder::names() const {
    std::vector<std::string> found;
    if (folder.empty())
        return found;
#ifdef _WIN32
    std::error_code error;
    for (std::filesystem::directory_iterator it(std::filesystem::u8path(folder), error), end;
         !error && it != end; it.increment(error)) {
        const std::u8string wide = it->path().filename().u8string();
        const std::string name(reinterpret_cast<const char*>(wide.data()), wide.size());
        if (isRunName(name))
            found.push_back(name);
        if (found.size() > 100000)
            break;
    }
#else
    std::string why;
    const int runsFd = openRuns(false, why);
    if (runsFd < 0)
        return found;
    found = namesIn(runsFd);
    close(runsFd);
#endif
    std::sort(found.begin(), found.end());
    return found;
}

#ifndef _WIN32
std::vector<std::string> RunFolder::namesIn(int runsFd) const {
    std::vector<std::string> found;
    const int listFd = dup(runsFd);
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            close(listFd);
        return found;
    }
    // The copy shares the folder's place in its listing: from the start.
    rewinddir(dir);
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (isRunName(name))
            found.push_back(name);
        // A folder of someone else's making is not read without end.
        if (found.size() > 100000)
            break;
    }
    closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}
#endif

#ifdef _WIN32
void RunFolder::prune() {
    std::vector<std::string> all = names();
#else
void RunFolder::prune(int runsFd) {
    std::vector<std::string> all = namesIn(runsFd);
#endif
    if (static_cast<int>(all.size()) <= keepLast)
        return;
    std::vector<std::string> kept(all.end() - keepLast, all.end());
    std::vector<std::string> byPoints = all;
    // Best first; of equal points the earlier run.
    std::stable_sort(byPoints.begin(), byPoints.end(),
                     [](const std::string& a, const std::string& b) {
                         return pointsOfName(a) > pointsOfName(b);
                     });
    byPoints.resize(std::min<std::size_t>(byPoints.size(), keepBest));
    kept.insert(kept.end(), byPoints.begin(), byPoints.end());
    for (const std::string& name : all) {
        if (std::find(kept.begin(), kept.end(), name) != kept.end())
            continue;
#ifdef _WIN32
        std::error_code error;
        const std::filesystem::path file = std::filesystem::u8path(folder + name);
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)))
            std::filesystem::remove(file, error);
#else
        struct stat info {};
        if (fstatat(runsFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
            unlinkat(runsFd, name.c_str(), 0);
#endif
    }
}
