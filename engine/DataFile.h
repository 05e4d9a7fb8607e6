#pragma once
#include <SDL.h>

#include <cstddef>
#include <string>
#include <vector>

// A data file (a picture, a sound, the font) read whole into memory, and
// only when it is a regular file within a size bound: it is opened without
// blocking and checked on the open descriptor, so a FIFO, a device or a
// directory in the data folder can neither hang start-up nor swamp memory.
// SDL_image, SDL_mixer and SDL_ttf then read the copy through an SDL_RWops.
class DataFile {
  public:
    // Far above any file of the game's own (the largest is under 1 MB).
    static constexpr std::size_t maxSize = 32 * 1024 * 1024;

    // Reads the file; false, with the reason in why(), when it is not a
    // regular file, is larger than limit or cannot be read.
    bool read(const std::string& path, std::size_t limit = maxSize);

    // A new read-only SDL_RWops over the bytes. The bytes must outlive it
    // and whatever reads from it (a TrueType font reads as it draws).
    SDL_RWops* rwops() const;
    // The same over any bytes. Reads past the end fill the caller's buffer
    // with zeros: decoders that ignore a short read (SDL_image's PNG and
    // XCF readers) would otherwise go on with stale values and may never
    // reach an end.
    static SDL_RWops* rwopsOver(const unsigned char* data, std::size_t size);

    // The bounded read on a descriptor open for reading (left open): only a
    // regular file of at most limit bytes, read whole into content (bytes
    // or text); false, with the reason in why, otherwise. mode, when given,
    // gets the file's permission bits.
    template <class Bytes>
    static bool readOpen(int fd, std::size_t limit, Bytes& content, std::string& why,
                         int* mode = nullptr);

    const std::vector<unsigned char>& bytes() const { return content; }
    const std::string& why() const { return reason; }

  private:
    std::vector<unsigned char> content;
    std::string reason;
};
