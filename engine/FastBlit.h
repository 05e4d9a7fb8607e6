#pragma once
#include <SDL.h>

// SDL_BlitSurface for the two kinds of blit a frame is made of, giving the
// very bytes SDL gives at a fraction of its per-pixel cost:
// - 0xAARRGGBB surfaces whose rows hold only alpha 0 or 255 (the terrain
//   chunks) onto a 0x00RRGGBB target;
// - pictures as SDL_image loads them (0xAABBGGRR) onto a 0x00RRGGBB target.
// Everything else, and any row it cannot copy exactly, goes to SDL.
// Same arguments, clipping and result as SDL_BlitSurface.
int fastBlit(SDL_Surface* source, SDL_Rect* sourceRect, SDL_Surface* target, SDL_Rect* at);

// Whether fastBlit copies from source to target itself rather than handing
// the blit to SDL (for tests, which must know the fast path was taken).
bool fastBlitOwnPath(SDL_Surface* source, const SDL_Surface* target);

class OpaqueRuns;
// fastBlit of a surface whose opaque runs are known (built from it as it is
// now): only the runs are filled, the surface is not read. Anything else
// goes to fastBlit.
int fastBlitRuns(SDL_Surface* source, const OpaqueRuns& runs, SDL_Rect* sourceRect,
                 SDL_Surface* target, SDL_Rect* at);
// Whether fastBlitRuns fills the runs itself (or hands the blit on).
bool fastBlitRunsOwnPath(SDL_Surface* source, const OpaqueRuns& runs, const SDL_Surface* target);
// A run of one opaque pixel over a 0x00RRGGBB row: its colour replaces the
// target's, whose top byte stays (SDL2's blits write the pixel's alpha
// there: so does this beneath sdl12-compat), what fastBlitRuns fills a run
// with.
void fastFillOpaque(Uint32* target, int count, Uint32 pixel);
