/*
 * Builds SDL data sources over a FILE* or a block of memory, and reads any source to its end. Each
 * source pairs a set of callbacks with the part of the hidden union they use, so stdio and memory
 * callbacks cannot be mixed on one object. Closing frees the object itself, after which the
 * pointer is dead. readAll goes only through the source's read callback, so it does not depend on
 * the kind.
 */
#include "WebRWops.h"

#include <cstring>
#include <new>

namespace {

int stdioSeek(SDL_RWops* rw, int offset, int whence) {
    if (std::fseek(rw->hidden.stdio.fp, offset, whence) != 0) {
        SDL_SetError("Error seeking in datastream");
        return -1;
    }
    return static_cast<int>(std::ftell(rw->hidden.stdio.fp));
}

int stdioRead(SDL_RWops* rw, void* ptr, int size, int count) {
    const size_t got = std::fread(ptr, size, count, rw->hidden.stdio.fp);
    // Nothing read is an error only if the stream says so; at the end of the file the result is 0.
    // Items read before a failure are still reported.
    if (got == 0 && std::ferror(rw->hidden.stdio.fp)) {
        SDL_SetError("Error reading from datastream");
        return -1;
    }
    return static_cast<int>(got);
}

int stdioWrite(SDL_RWops* rw, const void* ptr, int size, int count) {
    const size_t put = std::fwrite(ptr, size, count, rw->hidden.stdio.fp);
    if (put == 0 && std::ferror(rw->hidden.stdio.fp)) {
        SDL_SetError("Error writing to datastream");
        return -1;
    }
    return static_cast<int>(put);
}

// autoclose decides whether the FILE* goes too; the object is freed either way.
int stdioClose(SDL_RWops* rw) {
    if (rw->hidden.stdio.autoclose)
        std::fclose(rw->hidden.stdio.fp);
    WebRWops::free(rw);
    return 0;
}

int memSeek(SDL_RWops* rw, int offset, int whence) {
    Uint8* base;
    switch (whence) {
    case RW_SEEK_SET:
        base = rw->hidden.mem.base;
        break;
    case RW_SEEK_CUR:
        base = rw->hidden.mem.here;
        break;
    case RW_SEEK_END:
        base = rw->hidden.mem.stop;
        break;
    default:
        SDL_SetError("Unknown value for 'whence'");
        return -1;
    }
    // Kept inside the block, as SDL does.
    const long at = (base - rw->hidden.mem.base) + static_cast<long>(offset);
    const long end = rw->hidden.mem.stop - rw->hidden.mem.base;
    // In a block of 100 bytes, -20 from the end gives 80, and +30 from the end gives 100 and not
    // an error.
    rw->hidden.mem.here = rw->hidden.mem.base + (at < 0 ? 0 : (at > end ? end : at));
    return static_cast<int>(rw->hidden.mem.here - rw->hidden.mem.base);
}

int memRead(SDL_RWops* rw, void* ptr, int size, int count) {
    if (size <= 0 || count <= 0)
        return 0;
    const long left = rw->hidden.mem.stop - rw->hidden.mem.here;
    long whole = static_cast<long>(size) * count;
    // A last partial item is copied but not counted: with 10 bytes left, 3 items of 4 copy 10
    // bytes, move to the end and return 2.
    if (whole > left)
        whole = left;
    std::memcpy(ptr, rw->hidden.mem.here, whole);
    rw->hidden.mem.here += whole;
    return static_cast<int>(whole / size);
}

int memWrite(SDL_RWops* rw, const void* ptr, int size, int count) {
    if (size <= 0 || count <= 0)
        return 0;
    const long left = rw->hidden.mem.stop - rw->hidden.mem.here;
    // Unlike a read, a write is cut to whole items: with 10 bytes left, 3 items of 4 become 2, and
    // 2 bytes stay untouched.
    if (static_cast<long>(size) * count > left)
        count = static_cast<int>(left / size);
    std::memcpy(rw->hidden.mem.here, ptr, static_cast<size_t>(size) * count);
    rw->hidden.mem.here += static_cast<long>(size) * count;
    return count;
}

int constMemWrite(SDL_RWops*, const void*, int, int) {
    SDL_SetError("Can't write to read-only memory");
    return -1;
}

// The block remains the caller's and must outlive the source.
int memClose(SDL_RWops* rw) {
    WebRWops::free(rw);
    return 0;
}

} // namespace

SDL_RWops* WebRWops::alloc() {
    // The parentheses zero the fields, and nothrow gives null in place of an exception.
    auto* rw = new (std::nothrow) SDL_RWops();
    if (!rw)
        SDL_SetError("Out of memory");
    return rw;
}

void WebRWops::free(SDL_RWops* source) {
    delete source;
}

SDL_RWops* WebRWops::fromFile(const char* path, const char* mode) {
    if (!path || !*path || !mode || !*mode) {
        SDL_SetError("SDL_RWFromFile(): No file or no mode specified");
        return nullptr;
    }
    std::FILE* file = std::fopen(path, mode);
    if (!file) {
        SDL_SetError("Couldn't open %s", path);
        return nullptr;
    }
    SDL_RWops* rw = fromFP(file, true);
    // Without a source nothing else would close the file just opened.
    if (!rw)
        std::fclose(file);
    return rw;
}

SDL_RWops* WebRWops::fromFP(std::FILE* file, bool autoclose) {
    SDL_RWops* rw = alloc();
    if (!rw)
        return nullptr;
    rw->seek = stdioSeek;
    rw->read = stdioRead;
    rw->write = stdioWrite;
    rw->close = stdioClose;
    rw->hidden.stdio.fp = file;
    rw->hidden.stdio.autoclose = autoclose ? 1 : 0;
    return rw;
}

SDL_RWops* WebRWops::fromMem(void* memory, int size) {
    SDL_RWops* rw = alloc();
    if (!rw)
        return nullptr;
    rw->seek = memSeek;
    rw->read = memRead;
    rw->write = memWrite;
    rw->close = memClose;
    rw->hidden.mem.base = static_cast<Uint8*>(memory);
    rw->hidden.mem.here = rw->hidden.mem.base;
    // A negative size counts as an empty block, so stop never lies before base.
    rw->hidden.mem.stop = rw->hidden.mem.base + (size > 0 ? size : 0);
    return rw;
}

SDL_RWops* WebRWops::fromConstMem(const void* memory, int size) {
    SDL_RWops* rw = fromMem(const_cast<void*>(memory), size);
    // Replaced before the caller gets the source, so the const cast away above is never used for
    // writing.
    if (rw)
        rw->write = constMemWrite;
    return rw;
}

// Leaves the source open. After a failure, bytes holds whatever arrived before it.
bool WebRWops::readAll(SDL_RWops* source, std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (!source)
        return false;
    unsigned char buffer[16384];
    for (;;) {
        // Items of one byte make the result a byte count, with no partial item to lose.
        const int got = SDL_RWread(source, buffer, 1, sizeof buffer);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}
