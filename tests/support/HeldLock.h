#pragma once
#include <string>
#ifdef _WIN32
// Another program's lock on a folder's saves: the folder's lock file, held
// through a handle of its own.
#include <windows.h>

#include <filesystem>

class HeldLock {
  public:
    explicit HeldLock(const std::string& folder)
        : file(CreateFileW(wide(folder + "/.lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr)) {
        OVERLAPPED at{};
        held = file != INVALID_HANDLE_VALUE &&
               LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
    }
    // A path does not turn into a std::string by itself on Windows.
    explicit HeldLock(const std::filesystem::path& folder) : HeldLock(utf8(folder)) {}
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    void release() {
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        file = INVALID_HANDLE_VALUE;
    }
    bool held = false;

  private:
    static std::string utf8(const std::filesystem::path& path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    }
    static std::wstring wide(const std::string& utf8) {
        std::wstring out(utf8.size(), L'\0');
        out.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                       out.data(), static_cast<int>(out.size())));
        return out;
    }
    HANDLE file;
};
#else
// Another program's lock on a folder: flock locks belong to the open file,
// so a second open of the folder in this process stands in for it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class HeldLock {
  public:
    explicit HeldLock(const std::string& folder)
        : fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    void release() {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    bool held = false;

  private:
    int fd;
};
#endif
