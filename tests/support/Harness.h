#pragma once
// Headless test support: SDL on the dummy driver, a controlled clock and
// pushed SDL events, so single passes of the main loop can be driven.
#include <SDL.h>

#include <string>

namespace harness {

// Whether the SDL in use is the classic SDL 1.2.15 itself (not sdl12-compat
// over SDL2, 1.2.50 and later), whose own bytes and internals some tests
// name; they skip elsewhere with CLASSIC_SDL_ONLY.
bool classicSdl();
#define CLASSIC_SDL_ONLY(why)                                                                      \
    do {                                                                                           \
        if (!harness::classicSdl())                                                                \
            GTEST_SKIP() << "needs the classic SDL 1.2.15 (this is sdl12-compat): " << why;        \
    } while (0)

// Starts SDL video on the dummy driver (once per process).
void initVideo();

// The controlled clock that the engine reads at the start of every pass.
void useControlledClock();
void setTicks(Uint32 ms);
void advance(int ms);
Uint32 ticks();

// Pushes events onto SDL's queue, as the window system would.
void pushKeyDown(int sym);
void pushKeyUp(int sym);
void pushQuit();
// A window focus change (SDL_ACTIVEEVENT); what is a mask of SDL_APP* flags.
void pushFocus(bool gained, int what);
void drainEvents();

// A path for scratch files of this test process (created, unique per call).
std::string tempPath(const std::string& name);

// Pixel access for 32-bit surfaces.
Uint32 pixel(SDL_Surface* s, int x, int y);
// Raw 32-bit differences between two surfaces of the same size.
int differences(SDL_Surface* a, SDL_Surface* b);
void setPixel(SDL_Surface* s, int x, int y, Uint32 value);
// Fills every visible pixel, top byte included, from a seeded sequence.
void scribblePixels(SDL_Surface* s, Uint32 seed);
// Copies every visible pixel of a surface onto one of the same size.
void copyPixels(SDL_Surface* from, SDL_Surface* to);
SDL_Surface* makeSurface(int w, int h, bool withAlpha = false);
// Number of pixels equal to value.
int countPixels(SDL_Surface* s, Uint32 value);
// A checksum of every visible pixel of a surface (FNV-1a over rows).
unsigned long long checksum(SDL_Surface* s);

} // namespace harness
