// The record's safe write on Windows, in RecordFile.cpp's place there
// (CMakeLists.txt): read only a plain disk file within the bound; write a
// fresh file beside it, flushed to disk, and put it in place by a rename
// (MoveFileExW, written through), under a lock (LockFileEx) on the
// folder's lock file ".lock", which the folder keeps: one lock for all the
// files a folder holds, as the directory's own lock is elsewhere.
#ifdef _WIN32
#include "RecordFile.h"

#include <windows.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "WidePath.h"

namespace {

constexpr std::size_t kSuffixLength = 6;

// The last error in the words the game uses on every system (the C
// library's), where there are such; Windows' own text otherwise.
std::string lastError() {
    const DWORD code = GetLastError();
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return std::strerror(ENOENT);
    case ERROR_ACCESS_DENIED:
        return std::strerror(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::strerror(ENOSPC);
    case ERROR_WRITE_PROTECT:
        return std::strerror(EROFS);
    case ERROR_FILENAME_EXCED_RANGE:
        return std::strerror(ENAMETOOLONG);
    default:
        return WidePath::errorText(code);
    }
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return ".";
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens for reading without taking the file from other programs; a
// folder opens too, to be told apart from a missing file.
HANDLE openToRead(const std::string& path) {
    return CreateFileW(WidePath::wide(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The whole content of an open file that is a plain disk file within the
// bound; closes the handle. Empty reason: read.
std::string readHandle(HANDLE file, std::string& content, std::size_t limit) {
    const std::string tooLong = "larger than " + std::to_string(limit) + " bytes";
    std::string reason;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK)
        reason = "not a regular file";
    else if (!GetFileInformationByHandle(file, &info))
        reason = lastError();
    else if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        reason = "not a regular file";
    else if (info.nFileSizeHigh || info.nFileSizeLow > limit)
        reason = tooLong;
    if (reason.empty()) {
        // One byte more than allowed tells a file that grew past the bound.
        content.resize(limit + 1);
        std::size_t total = 0;
        while (total < content.size()) {
            DWORD got = 0;
            if (!ReadFile(file, content.data() + total, static_cast<DWORD>(content.size() - total),
                          &got, nullptr)) {
                reason = lastError();
                break;
            }
            if (got == 0)
                break;
            total += got;
        }
        if (reason.empty() && total > limit)
            reason = tooLong;
        content.resize(reason.empty() ? total : 0);
    }
    CloseHandle(file);
    return reason;
}

// Temporary names: CREATE_NEW makes them safe, this only makes a clash
// unlikely. Not the game's generator: saving must not change its sequence.
std::string temporarySuffix(int attempt) {
    unsigned long long x = static_cast<unsigned long long>(
                               std::chrono::steady_clock::now().time_since_epoch().count()) ^
                           (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                           static_cast<unsigned long long>(attempt);
    constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (std::size_t i = 0; i < kSuffixLength; ++i) {
        x += 0x9E3779B97F4A7C15ULL;
        unsigned long long z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        suffix += letters[z % (sizeof letters - 1)];
    }
    return suffix;
}

// Holds the lock on the folder's ".lock" while it lives. Another game holds it
// for a few milliseconds; a program that holds it longer is waited for no
// more than waitMs.
class SaveLock {
  public:
    explicit SaveLock(const std::string& directory) {
        file =
            CreateFileW(WidePath::wide(directory + "/.lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    }
    ~SaveLock() {
        if (file == INVALID_HANDLE_VALUE)
            return;
        if (held) {
            OVERLAPPED at{};
            UnlockFileEx(file, 0, 1, 0, &at);
        }
        CloseHandle(file);
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    bool take(int waitMs) {
        // No lock file (a read-only folder): the rename alone stays atomic.
        if (file == INVALID_HANDLE_VALUE)
            return true;
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            OVERLAPPED at{};
            if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
                return held = true;
            if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING)
                return true;
            const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            if (waited.count() >= waitMs)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

  private:
    HANDLE file = INVALID_HANDLE_VALUE;
    bool held = false;
};

// Temporary files are only made under the lock, so any found now were left
// by a writer that was ended mid-write.
void removeLeftoverFiles(const std::string& directory, const std::string& name) {
    const std::string prefix = name + ".tmp.";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(WidePath::wide(directory + "/" + prefix + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string entry = WidePath::utf8(found.cFileName);
        if (entry.size() != prefix.size() + kSuffixLength ||
            entry.compare(0, prefix.size(), prefix) != 0 ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            continue;
        DeleteFileW(WidePath::wide(directory + "/" + entry).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

bool writeAll(HANDLE file, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        DWORD wrote = 0;
        if (!WriteFile(file, content.data() + done, static_cast<DWORD>(content.size() - done),
                       &wrote, nullptr))
            return false;
        done += wrote;
    }
    return true;
}

} // namespace

RecordFile::RecordFile(std::string path, std::size_t bound)
    : filePath(std::move(path)), limit(bound) {}

RecordFile::Status RecordFile::read(std::string& content) {
    content.clear();
    reason.clear();
    HANDLE file = openToRead(filePath);
    if (file == INVALID_HANDLE_VALUE) {
        if (missing(GetLastError()))
            return Status::Missing;
        reason = lastError();
        return Status::Refused;
    }
    reason = readHandle(file, content, limit);
    return reason.empty() ? Status::Read : Status::Refused;
}

RecordFile::Outcome RecordFile::fail(const std::string& why) {
    reason = why;
    return Outcome::Failed;
}

RecordFile::Outcome RecordFile::replace(const Decision& decide, int waitMs) {
    reason.clear();
    const std::string directory = directoryOf(filePath);
    const std::string name = nameOf(filePath);
    if (name.empty() || name == "." || name == "..")
        return fail("is a folder");
    const std::wstring target = WidePath::wide(filePath);
    if (target.empty())
        return fail("not a valid name");
    const DWORD attributes = GetFileAttributesW(target.c_str());
    // A link someone planted is never written through, nor replaced.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return fail("a link, not replaced");

    SaveLock lock(directory);
    if (!lock.take(waitMs)) {
        reason = "locked by another program";
        return Outcome::Busy;
    }

    // What is on file now, which another game may have written since.
    std::string current;
    Status status = Status::Read;
    HANDLE file = openToRead(filePath);
    if (file == INVALID_HANDLE_VALUE) {
        if (!missing(GetLastError()))
            return fail(lastError());
        status = Status::Missing;
    } else {
        const std::string why = readHandle(file, current, limit);
        if (!why.empty())
            return fail(why);
    }

    std::string replacement;
    if (!decide(status, current, replacement))
        return Outcome::Kept;
    // The reader's bound is the writer's: a file written past it would be
    // refused from then on, and every later save with it.
    if (replacement.size() > limit)
        return fail("would be larger than " + std::to_string(limit) + " bytes");

    removeLeftoverFiles(directory, name);
    std::wstring temporary;
    HANDLE out = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && out == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = WidePath::wide(directory + "/" + name + ".tmp." + temporarySuffix(attempt));
        // Made here and now: CREATE_NEW never opens what is already there.
        out = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            return fail(lastError());
    }
    if (out == INVALID_HANDLE_VALUE)
        return fail("no free temporary name");
    // On disk before it replaces anything, so a crash keeps the old or the new.
    bool ok = writeAll(out, replacement) && FlushFileBuffers(out);
    std::string why = ok ? std::string() : lastError();
    CloseHandle(out);
    if (ok) {
        // A rename over the old file, atomic and on disk when it returns.
        ok = MoveFileExW(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!ok)
            why = lastError();
    }
    if (!ok) {
        DeleteFileW(temporary.c_str());
        return fail(why);
    }
    return Outcome::Written;
}
#endif
