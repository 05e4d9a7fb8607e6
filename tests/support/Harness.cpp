/*
 * Lets tests run the engine with no screen, real clock or user. The engine reads time through a
 * function handed to it, which returns a counter that moves only when a test sets or advances it.
 * Input goes through SDL's own event queue, so pushed events wait there until something polls. The
 * surface helpers read and write pixels directly as 32-bit values, without locking or bounds
 * checks.
 */
#include "Harness.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "BaseEngine.h"

namespace harness {

bool classicSdl() {
    // Asks the library loaded at run time, not the headers. sdl12-compat reports patch levels from
    // 50 up, so 1.2.15 gives true and 1.2.60 false.
    const SDL_version* linked = SDL_Linked_Version();
    return linked->major == 1 && linked->minor == 2 && linked->patch < 50;
}

namespace {
Uint32 controlledTicks = 0;
Uint32 readControlledTicks() {
    return controlledTicks;
}
int tempCounter = 0;

// Wine gives process ids again soon after their processes end, and a
// folder a test left would be taken for this process's own.
std::string uniqueSuffix() {
#ifdef _WIN32
    return "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
#else
    return std::string();
#endif
}

// The process's temporary folder, removed when the process ends (not by a
// forked child, whose exit runs the same destructors).
class TempFolder {
  public:
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("fathomdrift-test-" + std::to_string(getpid()) + uniqueSuffix());
    ~TempFolder() {
        // With an error code remove_all reports failure instead of throwing, which would end the
        // process from a destructor.
        std::error_code ignored;
        if (getpid() == owner)
            std::filesystem::remove_all(path, ignored);
    }

  private:
    const pid_t owner = getpid();
};
} // namespace

void initVideo() {
    // The last argument 0 keeps a driver already set in the environment. SDL picks its driver
    // during SDL_Init, so this must come first.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // Anything that opens the real mixer here stays silent and quiet.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        SDL_Init(SDL_INIT_VIDEO);
}

void useControlledClock() {
    BaseEngine::setTickSource(readControlledTicks);
}
void setTicks(Uint32 ms) {
    controlledTicks = ms;
}
void advance(int ms) {
    controlledTicks += ms;
}
Uint32 ticks() {
    return controlledTicks;
}

static void pushKey(Uint8 type, int sym) {
    SDL_Event e;
    // Zeroed so that modifiers and the other unset fields don't carry stack garbage; SDL_PushEvent
    // copies the event, so a local is enough.
    std::memset(&e, 0, sizeof e);
    e.type = type;
    e.key.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = static_cast<SDLKey>(sym);
    SDL_PushEvent(&e);
}

void pushKeyDown(int sym) {
    pushKey(SDL_KEYDOWN, sym);
}
void pushKeyUp(int sym) {
    pushKey(SDL_KEYUP, sym);
}

void pushQuit() {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void pushFocus(bool gained, int what) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_ACTIVEEVENT;
    e.active.type = SDL_ACTIVEEVENT;
    e.active.gain = gained ? 1 : 0;
    e.active.state = static_cast<Uint8>(what);
    SDL_PushEvent(&e);
}

void drainEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
}

std::string tempPath(const std::string& name) {
    static TempFolder folder;
    const auto& dir = folder.path;
    std::filesystem::create_directories(dir);
    // The counter keeps repeated names apart: "a.log" twice gives "0-a.log" and "1-a.log". The
    // file itself is not created.
    return (dir / (std::to_string(tempCounter++) + "-" + name)).string();
}

Uint32 pixel(SDL_Surface* s, int x, int y) {
    // The pitch is in bytes and may exceed the row's width: with pitch 160, point (3, 2) is index
    // 2 * 40 + 3 = 83.
    return static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
}

// Compares all 32 bits, the top byte included; b must be at least as large as a.
int differences(SDL_Surface* a, SDL_Surface* b) {
    int n = 0;
    for (int y = 0; y < a->h; ++y)
        for (int x = 0; x < a->w; ++x)
            n += pixel(a, x, y) != pixel(b, x, y);
    return n;
}

void setPixel(SDL_Surface* s, int x, int y, Uint32 value) {
    static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = value;
}

void scribblePixels(SDL_Surface* s, Uint32 seed) {
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            seed = seed * 1103515245u + 12345u;
            // The low bits of such a generator repeat quickly, so higher ones are mixed in.
            setPixel(s, x, y, seed ^ (seed >> 13));
        }
}

void copyPixels(SDL_Surface* from, SDL_Surface* to) {
    for (int y = 0; y < from->h; ++y)
        for (int x = 0; x < from->w; ++x)
            setPixel(to, x, y, pixel(from, x, y));
}

SDL_Surface* makeSurface(int w, int h, bool withAlpha) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF,
                                withAlpha ? 0xFF000000 : 0);
}

int countPixels(SDL_Surface* s, Uint32 value) {
    int n = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (pixel(s, x, y) == value)
                ++n;
    return n;
}

unsigned long long checksum(SDL_Surface* s) {
    unsigned long long h = 1469598103934665603ULL;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // Drops the top byte, so pictures that differ only in alpha give the same sum.
            Uint32 p = pixel(s, x, y) & 0x00FFFFFF;
            for (int b = 0; b < 3; ++b) {
                h ^= (p >> (8 * b)) & 0xFF;
                h *= 1099511628211ULL;
            }
        }
    return h;
}

} // namespace harness
