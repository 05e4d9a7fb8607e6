#pragma once
#include <SDL.h>

// SDL 1.2's clipping of a blit, step by step and in its field types: the
// source rectangle against the source, then the destination against the
// target's clip rectangle. Shared by the engine's fast copies and the page's
// own blit, which must both give SDL's very results.
class SdlClip {
  public:
    // Sets d's size as SDL does and the source corner and size to copy;
    // false when nothing is left.
    static bool blitArea(const SDL_Surface* source, const SDL_Rect* sourceRect,
                         const SDL_Surface* target, SDL_Rect* d, int& sx, int& sy, int& w, int& h);
};
