#pragma once
#include <SDL.h>

// The surfaces of the page: plain memory in SDL 1.2's own structures, with
// SDL 1.2's results for every operation the game uses (creation, fills,
// clipping, colour mapping, per-surface and per-pixel alpha, colour keys and
// blits between 32-bit layouts). Built natively too, where its results are
// compared with the real SDL's, byte for byte.
class WebVideo {
  public:
    static SDL_Surface* createSurface(Uint32 flags, int width, int height, int depth, Uint32 rmask,
                                      Uint32 gmask, Uint32 bmask, Uint32 amask);
    // Over memory the caller keeps (the screen's pixels).
    static SDL_Surface* createSurfaceFrom(void* pixels, int width, int height, int pitch,
                                          Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask);
    static void freeSurface(SDL_Surface* surface);

    static int fillRect(SDL_Surface* target, SDL_Rect* rect, Uint32 colour);
    static int blit(SDL_Surface* source, SDL_Rect* sourceRect, SDL_Surface* target,
                    SDL_Rect* targetRect);
    static SDL_bool setClipRect(SDL_Surface* surface, const SDL_Rect* rect);
    static int setAlpha(SDL_Surface* surface, Uint32 flags, Uint8 alpha);
    static int setColorKey(SDL_Surface* surface, Uint32 flags, Uint32 key);

    static Uint32 mapRGB(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b);
    static Uint32 mapRGBA(const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
    static void getRGBA(Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b,
                        Uint8* a);

    static SDL_bool intersect(const SDL_Rect* a, const SDL_Rect* b, SDL_Rect* result);

  private:
    static void lowerBlit(SDL_Surface* source, const SDL_Rect& from, SDL_Surface* target,
                          const SDL_Rect& to);
};
