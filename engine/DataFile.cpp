#include "DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

bool DataFile::read(const std::string& path, std::size_t limit) {
    content.clear();
    reason.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const std::string tooLarge = "larger than " + std::to_string(limit) + " bytes";
    struct stat info {};
    if (fstat(fd, &info) != 0)
        reason = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        reason = "not a regular file";
    else if (static_cast<unsigned long long>(info.st_size) > limit)
        reason = tooLarge;
    if (reason.empty()) {
        // One byte more than allowed tells a file that grew past the bound.
        content.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t total = 0;
        while (total < content.size()) {
            ssize_t n = ::read(fd, content.data() + total, content.size() - total);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                reason = std::strerror(errno);
                break;
            }
            if (n == 0)
                break;
            total += static_cast<std::size_t>(n);
            if (total == content.size() && total <= limit)
                content.resize(std::min(limit + 1, total * 2));
        }
        if (reason.empty() && total > limit)
            reason = tooLarge;
        content.resize(total);
    }
    close(fd);
    if (!reason.empty()) {
        content.clear();
        content.shrink_to_fit();
        return false;
    }
    return true;
}

SDL_RWops* DataFile::rwops() const {
    return SDL_RWFromConstMem(content.data(), static_cast<int>(content.size()));
}
