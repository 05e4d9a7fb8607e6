/*
 * Draws surfaces onto 32-bit RGB targets row by row in place of SDL, but only where the result was
 * found equal to SDL's own. A blit is first sorted into a kind by its flags and pixel layouts;
 * usable then tells whether that kind passed its comparison, running it on first need and
 * remembering the verdict in static variables. After that SdlClip narrows the area and BlitRows
 * handles each row. A blit that fails either test goes to SDL_BlitSurface with the caller's own
 * arguments, before any clipping has touched them.
 */
#include "FastBlit.h"

#include "BlitRows.h"
#include "OpaqueRuns.h"
#include "SdlClip.h"

#include "SurfaceDeleter.h"

#include <algorithm>

namespace {

// TextBlend is ClearOrOpaque's layout with any alpha (SDL_ttf's texts); it
// is only checked, never picked, since a chunk's rows are copied first.
enum class Kind { None, ClearOrOpaque, Picture, SurfaceAlpha, TextBlend };

bool rgbTarget(const SDL_PixelFormat* t) {
    return t->BytesPerPixel == 4 && t->Rmask == 0x00FF0000u && t->Gmask == 0x0000FF00u &&
           t->Bmask == 0x000000FFu && t->Amask == 0;
}

// Goes by flags and masks alone and reads no pixels, so a ClearOrOpaque surface may still turn out
// to hold other alpha values; fastBlit deals with those row by row. None means SDL does the blit.
Kind kindOf(const SDL_Surface* source, const SDL_Surface* target) {
    if (!source || !target || !source->pixels || !target->pixels || source->locked ||
        target->locked || !(source->flags & SDL_SRCALPHA) ||
        (source->flags & (SDL_SRCCOLORKEY | SDL_RLEACCEL | SDL_HWSURFACE)) ||
        (target->flags & SDL_HWSURFACE) || !rgbTarget(target->format))
        return Kind::None;
    const SDL_PixelFormat* s = source->format;
    // A panel: the target's layout, blended by one alpha for the whole
    // surface (0, 128 and 255 take other routes in SDL).
    if (rgbTarget(s))
        return s->alpha != 0 && s->alpha != 128 && s->alpha != 255 ? Kind::SurfaceAlpha
                                                                   : Kind::None;
    // Both remaining kinds have alpha in the top byte and green in the same place, so the order of
    // red and blue alone tells them apart.
    if (s->BytesPerPixel != 4 || s->Amask != 0xFF000000u || s->Gmask != 0x0000FF00u)
        return Kind::None;
    if (s->Rmask == 0x00FF0000u && s->Bmask == 0x000000FFu)
        return Kind::ClearOrOpaque;
    if (s->Rmask == 0x000000FFu && s->Bmask == 0x00FF0000u)
        return Kind::Picture;
    return Kind::None;
}

// The pitch counts bytes and can be more than the row's pixels take, so it is applied before the
// cast to Uint32 and x after it.
Uint32* rowOf(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
}

// The copies above stand in for SDL only where they give its bytes; this
// checks that once against the SDL in use: every alpha value of a picture
// and of a text, both of a chunk, and for a panel's alpha every pair of
// source and target values of the red and green channels.
bool sameAsSdl(Kind kind, Uint32 surfaceAlpha) {
    const bool panel = kind == Kind::SurfaceAlpha;
    // A panel needs 256 x 256 pixels to pair each source value with each target value. Pictures
    // and texts take alpha from the column, so each alpha value meets 32 colour pairs.
    const int w = 256, h = panel ? 256 : 32;
    const Uint32 r = kind == Kind::Picture ? 0x000000FFu : 0x00FF0000u;
    const Uint32 b = kind == Kind::Picture ? 0x00FF0000u : 0x000000FFu;
    SurfacePtr sourcePtr(
        SDL_CreateRGBSurface(0, w, h, 32, r, 0x0000FF00u, b, panel ? 0 : 0xFF000000u));
    SurfacePtr oursPtr(SDL_CreateRGBSurface(0, w, h, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0));
    SurfacePtr theirsPtr(
        SDL_CreateRGBSurface(0, w, h, 32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0));
    SDL_Surface* source = sourcePtr.get();
    SDL_Surface* ours = oursPtr.get();
    SDL_Surface* theirs = theirsPtr.get();
    bool same = source && ours && theirs;
    Uint32 seed = 12345;
    // The seed is fixed, so each run compares the same pixels. The shift mixes higher bits into
    // the low ones: the lowest bit of such a generator merely alternates, and it picks a chunk's
    // alpha below.
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed ^ (seed >> 15);
    };
    for (int y = 0; same && y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Uint32 u = static_cast<Uint32>(x), v = static_cast<Uint32>(y);
            // Column and row swap roles between the channels: at x = 200, y = 10 red blends source
            // 200 over target 10, green source 10 over target 200. Blue and the top byte are
            // filled at random.
            if (panel) {
                *rowOf(source, x, y) = (next() & 0xFF0000FFu) | (u << 16) | (v << 8);
                *rowOf(ours, x, y) = *rowOf(theirs, x, y) =
                    (next() & 0xFF0000FFu) | (v << 16) | (u << 8);
                continue;
            }
            Uint32 alpha =
                kind == Kind::Picture || kind == Kind::TextBlend ? u : (next() & 1) * 255;
            *rowOf(source, x, y) = (next() & 0x00FFFFFFu) | (alpha << 24);
            *rowOf(ours, x, y) = *rowOf(theirs, x, y) = next();
        }
    if (same && panel)
        same = SDL_SetAlpha(source, SDL_SRCALPHA, static_cast<Uint8>(surfaceAlpha)) == 0;
    if (same) {
        SDL_BlitSurface(source, nullptr, theirs, nullptr);
        for (int y = 0; y < h; ++y) {
            if (kind == Kind::Picture)
                BlitRows::blendPictureRow(rowOf(source, 0, y), rowOf(ours, 0, y), w);
            else if (panel)
                BlitRows::blendSurfaceRow(rowOf(source, 0, y), rowOf(ours, 0, y), w, surfaceAlpha);
            else if (kind == Kind::TextBlend)
                BlitRows::blendTextRow(rowOf(source, 0, y), rowOf(ours, 0, y), w);
            else
                same = same &&
                       BlitRows::copyClearOrOpaque(rowOf(source, 0, y), rowOf(ours, 0, y), w) == w;
        }
        // Whole 32-bit values are compared, so what happens to the target's top byte has to match
        // as well as the colours.
        for (int y = 0; same && y < h; ++y)
            for (int x = 0; same && x < w; ++x)
                same = *rowOf(ours, x, y) == *rowOf(theirs, x, y);
    }
    return same;
}

// A verdict is -1 while untested, 0 when the bytes differ and 1 when they agree. Panels have one
// for each surface alpha, since the comparison runs with that alpha. None must not be passed: it
// would share the clear-or-opaque verdict.
bool usable(Kind kind, Uint32 surfaceAlpha) {
    static signed char clearOrOpaque = -1;
    static signed char picture = -1;
    static signed char text = -1;
    static signed char panels[256];
    static bool panelsUnknown = true;
    // Static storage starts at zero, which would read as a failed comparison, so the table is
    // marked untested on the first call.
    if (panelsUnknown) {
        for (signed char& known : panels)
            known = -1;
        panelsUnknown = false;
    }
    signed char& known = kind == Kind::Picture        ? picture
                         : kind == Kind::TextBlend    ? text
                         : kind == Kind::SurfaceAlpha ? panels[surfaceAlpha & 0xFF]
                                                      : clearOrOpaque;
    if (known < 0) {
        known = sameAsSdl(kind, surfaceAlpha) ? 1 : 0;
        if (!known && kind == Kind::ClearOrOpaque) {
            // SDL2's way with the top byte, else SDL's own blits.
            BlitRows::opaqueKeeps = 0;
            // The setting outlives this call, so zero stays only when the second comparison
            // passes; otherwise the mask is put back.
            known = sameAsSdl(kind, surfaceAlpha) ? 1 : 0;
            if (!known)
                BlitRows::opaqueKeeps = 0xFF000000u;
        }
    }
    return known == 1;
}

} // namespace

bool fastBlitRunsOwnPath(SDL_Surface* source, const OpaqueRuns& runs, const SDL_Surface* target) {
    return runs.of() == source && runs.built() && kindOf(source, target) == Kind::ClearOrOpaque &&
           usable(Kind::ClearOrOpaque, 0);
}

void fastFillOpaque(Uint32* target, int count, Uint32 pixel) {
    BlitRows::fillOpaque(target, count, pixel);
}

int fastBlitRuns(SDL_Surface* source, const OpaqueRuns& runs, SDL_Rect* sourceRect,
                 SDL_Surface* target, SDL_Rect* at) {
    if (!fastBlitRunsOwnPath(source, runs, target))
        return fastBlit(source, sourceRect, target, at);
    // Without `at` the blit goes to the target's top left corner, as in SDL. The drawing below
    // reads d only after blitArea has clipped it.
    SDL_Rect whole = {0, 0, 0, 0};
    SDL_Rect* d = at ? at : &whole;
    int sx, sy, w, h;
    if (!SdlClip::blitArea(source, sourceRect, target, d, sx, sy, w, h))
        return 0;
    const int right = sx + w;
    for (int r = 0; r < h; ++r) {
        Uint32* to = rowOf(target, d->x, d->y + r);
        for (const OpaqueRuns::Run* run = runs.first(sy + r); run != runs.last(sy + r); ++run) {
            // Runs are in source columns while `to` stands for column sx. With sx = 16 and w = 8,
            // a run from 10 to 30 is cut to 16..24 and fills 8 pixels from `to`; a run wholly
            // outside leaves begin >= end and is skipped.
            const int begin = std::max(run->begin, sx);
            const int end = std::min(run->end, right);
            if (begin < end)
                BlitRows::fillOpaque(to + (begin - sx), end - begin, run->pixel);
        }
    }
    return 0;
}

int fastBlit(SDL_Surface* source, SDL_Rect* sourceRect, SDL_Surface* target, SDL_Rect* at) {
    const Kind kind = kindOf(source, target);
    // Read before the kind is acted on, so a null source has to be caught here too.
    const Uint32 surfaceAlpha = source ? source->format->alpha : 0;
    if (kind == Kind::None || !usable(kind, surfaceAlpha))
        return SDL_BlitSurface(source, sourceRect, target, at);

    SDL_Rect whole = {0, 0, 0, 0};
    SDL_Rect* d = at ? at : &whole;
    int sx, sy, w, h;
    if (!SdlClip::blitArea(source, sourceRect, target, d, sx, sy, w, h))
        return 0;

    for (int r = 0; r < h; ++r) {
        const Uint32* from = rowOf(source, sx, sy + r);
        Uint32* to = rowOf(target, d->x, d->y + r);
        if (kind == Kind::Picture) {
            BlitRows::blendPictureRow(from, to, w);
            continue;
        }
        if (kind == Kind::SurfaceAlpha) {
            BlitRows::blendSurfaceRow(from, to, w, surfaceAlpha);
            continue;
        }
        // The return value is how many pixels from the left were handled. With w = 100 and done =
        // 40, the remaining 60 pixels are blended from column 40 on.
        const int done = BlitRows::copyClearOrOpaque(from, to, w);
        if (done < w && usable(Kind::TextBlend, 0)) {
            BlitRows::blendTextRow(from + done, to + done, w - done);
        } else if (done < w) {
            // Other alpha values: SDL blends the rest of the row.
            SDL_Rect rest = {static_cast<Sint16>(sx + done), static_cast<Sint16>(sy + r),
                             static_cast<Uint16>(w - done), 1};
            // SDL takes only the position from a destination rectangle, so its size can stay zero.
            SDL_Rect restAt = {static_cast<Sint16>(d->x + done), static_cast<Sint16>(d->y + r), 0,
                               0};
            SDL_BlitSurface(source, &rest, target, &restAt);
        }
    }
    return 0;
}

bool fastBlitOwnPath(SDL_Surface* source, const SDL_Surface* target) {
    // The test against None comes first below because kindOf lets a null source through as None,
    // and source->format is read right after.
    const Kind kind = kindOf(source, target);
    // Rows of a clear-or-opaque surface with other alpha values are blended.
    return kind != Kind::None && usable(kind, source->format->alpha) &&
           (kind != Kind::ClearOrOpaque || usable(Kind::TextBlend, 0));
}
