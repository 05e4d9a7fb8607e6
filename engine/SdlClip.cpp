/*
 * Works out which part of a blit stays visible: the source rectangle is cut to the source surface
 * first, then the result to the target's clip rectangle. A cut at the left or top moves the source
 * and target corners together.
 */
#include "SdlClip.h"

bool SdlClip::blitArea(const SDL_Surface* source, const SDL_Rect* sourceRect,
                       const SDL_Surface* target, SDL_Rect* d, int& sx, int& sy, int& w, int& h) {
    if (sourceRect) {
        sx = sourceRect->x;
        w = sourceRect->w;
        if (sx < 0) {
            w += sx;
            d->x = static_cast<Sint16>(d->x - sx);
            sx = 0;
        }
        if (source->w - sx < w)
            w = source->w - sx;
        sy = sourceRect->y;
        h = sourceRect->h;
        if (sy < 0) {
            h += sy;
            d->y = static_cast<Sint16>(d->y - sy);
            sy = 0;
        }
        if (source->h - sy < h)
            h = source->h - sy;
    } else {
        sx = sy = 0;
        w = source->w;
        h = source->h;
    }
    const SDL_Rect& clip = target->clip_rect;
    // With d->x = 5, w = 10 and clip.x = 8, cut is 3: w drops to 7, d->x becomes 8 and sx moves 3
    // to the right.
    int cut = clip.x - d->x;
    if (cut > 0) {
        w -= cut;
        d->x = static_cast<Sint16>(d->x + cut);
        sx += cut;
    }
    cut = d->x + w - clip.x - clip.w;
    if (cut > 0)
        w -= cut;
    cut = clip.y - d->y;
    if (cut > 0) {
        h -= cut;
        d->y = static_cast<Sint16>(d->y + cut);
        sy += cut;
    }
    cut = d->y + h - clip.y - clip.h;
    if (cut > 0)
        h -= cut;
    if (w <= 0 || h <= 0) {
        d->w = d->h = 0;
        return false;
    }
    d->w = static_cast<Uint16>(w);
    d->h = static_cast<Uint16>(h);
    return true;
}
