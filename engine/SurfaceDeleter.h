#pragma once
#include <SDL.h>

#include <memory>

// Frees an SDL surface the engine made for a moment (rendered text, a probe
// surface), whichever way the code leaves.
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
