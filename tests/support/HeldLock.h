#pragma once
// Another program's lock on a folder: flock locks belong to the open file,
// so a second open of the folder in this process stands in for it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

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
