/*
 * Copies a whole file into a buffer and lends that buffer out as an SDL_RWops. read opens the
 * path, passes the descriptor to readOpen and closes it whatever the outcome; readOpen checks type
 * and size on that descriptor before it reads a byte. rwopsOver then sets four local callbacks
 * that work on the base, here and stop pointers of hidden.mem. Those point straight into the
 * buffer, so another read into the same DataFile must wait until such a source is done with.
 */
#include "DataFile.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "WidePath.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

bool DataFile::read(const std::string& path, std::size_t limit) {
    content.clear();
    reason.clear();
#ifdef _WIN32
    // The UTF-8 path through the wide call; no FIFO to wait on there.
    int fd = _wopen(WidePath::wide(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
#endif
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    const bool read = readOpen(fd, limit, content, reason);
    close(fd);
    // readOpen empties the content when it fails, but that keeps the capacity; this asks for the
    // memory back.
    if (!read)
        content.shrink_to_fit();
    return read;
}

template <class Bytes>
bool DataFile::readOpen(int fd, std::size_t limit, Bytes& content, std::string& why, int* mode) {
    content.clear();
    why.clear();
    const std::string tooLarge = "larger than " + std::to_string(limit) + " bytes";
    struct stat info {};
    if (fstat(fd, &info) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(info.st_mode))
        why = "not a regular file";
    else if (static_cast<unsigned long long>(info.st_size) > limit)
        why = tooLarge;
    if (!why.empty())
        return false;
    // Set as soon as the checks pass, so it is filled in even when the reading below fails.
    if (mode)
        *mode = static_cast<int>(info.st_mode & 07777);
    // One byte more than allowed tells a file that grew past the bound.
    content.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t total = 0;
    while (total < content.size()) {
        ssize_t n = ::read(fd, content.data() + total, content.size() - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = std::strerror(errno);
            break;
        }
        if (n == 0)
            break;
        total += static_cast<std::size_t>(n);
        // A full buffer means the file grew after fstat. With st_size 100 and limit 150 the buffer
        // goes from 101 to min(151, 202) = 151 bytes; filling that too ends the loop with total
        // above limit.
        if (total == content.size() && total <= limit)
            content.resize(std::min(limit + 1, total * 2));
    }
    if (why.empty() && total > limit)
        why = tooLarge;
    if (!why.empty()) {
        content.clear();
        return false;
    }
    content.resize(total);
    return true;
}

// The template's body is only in this source file, so another buffer type needs its own line here
// to link.
template bool DataFile::readOpen(int, std::size_t, std::vector<unsigned char>&, std::string&, int*);
template bool DataFile::readOpen(int, std::size_t, std::string&, std::string&, int*);

SDL_RWops* DataFile::rwops() const {
    return rwopsOver(content.data(), content.size());
}

namespace {

int seekBytes(SDL_RWops* rw, int offset, int whence) {
    Uint8* base = rw->hidden.mem.base;
    Uint8* at = whence == RW_SEEK_SET   ? base
                : whence == RW_SEEK_CUR ? rw->hidden.mem.here
                                        : rw->hidden.mem.stop;
    // Summed in long long so that a large offset cannot overflow, then clamped: in 10 bytes, 20 on
    // from position 4 lands on 10.
    const long long to = (at - base) + static_cast<long long>(offset);
    const long long end = rw->hidden.mem.stop - base;
    rw->hidden.mem.here = base + std::clamp<long long>(to, 0, end);
    return static_cast<int>(rw->hidden.mem.here - base);
}

// As SDL's own memory source (what is left is copied, the count of whole
// objects returned), except that the rest of what the caller asked for
// reads as zeros.
int readBytes(SDL_RWops* rw, void* ptr, int size, int count) {
    if (size <= 0 || count <= 0)
        return 0;
    // With size 4, count 3 and 10 bytes left, 10 are copied, 2 zeroed and 2 whole objects
    // returned.
    const std::size_t wanted = static_cast<std::size_t>(size) * static_cast<std::size_t>(count);
    const std::size_t left = static_cast<std::size_t>(rw->hidden.mem.stop - rw->hidden.mem.here);
    const std::size_t got = std::min(wanted, left);
    std::memcpy(ptr, rw->hidden.mem.here, got);
    std::memset(static_cast<unsigned char*>(ptr) + got, 0, wanted - got);
    rw->hidden.mem.here += got;
    return static_cast<int>(got / static_cast<std::size_t>(size));
}

int writeNothing(SDL_RWops*, const void*, int, int) {
    SDL_SetError("Can't write to read-only memory");
    return -1;
}

// Frees the SDL_RWops alone; the bytes stay with their owner.
int closeBytes(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

} // namespace

SDL_RWops* DataFile::rwopsOver(const unsigned char* data, std::size_t size) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw)
        return nullptr;
    rw->seek = seekBytes;
    rw->read = readBytes;
    rw->write = writeNothing;
    rw->close = closeBytes;
    // Read-only: the functions above never write through these.
    rw->hidden.mem.base = const_cast<Uint8*>(data);
    rw->hidden.mem.here = rw->hidden.mem.base;
    rw->hidden.mem.stop = rw->hidden.mem.base + size;
    return rw;
}
