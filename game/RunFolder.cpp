#include "RunFolder.h"

#include <sys/stat.h>
#ifndef _WIN32
#include <dirent.h>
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
    folder =
        (slash == std::string::npos ? std::string() : recordPath.substr(0, slash + 1)) + "runs/";
}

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
    // Made private to the player, never through a link someone planted.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        why = errno == ENOENT ? "no record folder" : std::strerror(errno);
        return std::string();
    }
    struct stat info {};
    if (lstat(folder.substr(0, folder.size() - 1).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        why = "runs is not a folder";
        return std::string();
    }
    std::tm utc{};
    gmtime_r(&endedAt, &utc);
#endif
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    char pointsText[16];
    std::snprintf(pointsText, sizeof pointsText, "%06d", std::clamp(run.points, 0, 999999));
    const std::string content = run.text();
    const std::vector<std::string> held = names();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char order[48];
        std::snprintf(order, sizeof order, "%s-%03d-", stamp, attempt);
        const std::size_t orderLength = std::strlen(order);
        if (std::any_of(held.begin(), held.end(), [&](const std::string& h) {
                return h.compare(0, orderLength, order) == 0;
            }))
            continue;
        const std::string name =
            std::string(order) + (run.daily ? "daily-" : "free-") + pointsText + suffix;
        RecordFile file(folder + name);
        bool taken = false;
        const RecordFile::Outcome outcome = file.replace(
            [&](RecordFile::Status status, const std::string&, std::string& replacement) {
                // Never over another run (two ended in the same second).
                taken = status != RecordFile::Status::Missing;
                replacement = content;
                return !taken;
            },
            lockWaitMs);
        if (outcome == RecordFile::Outcome::Written) {
            prune();
            return name;
        }
        if (!taken) {
            why = file.why();
            return std::string();
        }
    }
    why = "a thousand runs ended in the same second";
    return std::string();
}

std::string RunFolder::bestTrack(const std::string& date) const {
    std::string best;
    int bestPoints = -1;
    for (const std::string& name : names()) {
        if (name.find("-daily-") == std::string::npos || pointsOfName(name) <= bestPoints)
            continue;
        RunFile run;
        std::string why;
        if (RunFile::load(folder + name, run, why) && run.daily && run.date == date &&
            !run.track.empty() && run.points > bestPoints) {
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
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return found;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (isRunName(name))
            found.push_back(name);
        // A folder of someone else's making is not read without end.
        if (found.size() > 100000)
            break;
    }
    closedir(dir);
#endif
    std::sort(found.begin(), found.end());
    return found;
}

void RunFolder::prune() {
    std::vector<std::string> all = names();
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
        const std::string path = folder + name;
#ifdef _WIN32
        std::error_code error;
        const std::filesystem::path file = std::filesystem::u8path(path);
        if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, error)))
            std::filesystem::remove(file, error);
#else
        struct stat info {};
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            unlink(path.c_str());
#endif
    }
}
