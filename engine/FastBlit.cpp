#include "FastBlit.h"

#include "OpaqueRuns.h"
#include "SdlClip.h"

#include "SurfaceDeleter.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// TextBlend is ClearOrOpaque's layout with any alpha (SDL_ttf's texts); it
// is only checked, never picked, since a chunk's rows are copied first.
enum class Kind { None, ClearOrOpaque, Picture, SurfaceAlpha, TextBlend };

bool rgbTarget(const SDL_PixelFormat* t) {
    return t->BytesPerPixel == 4 && t->Rmask == 0x00FF0000u && t->Gmask == 0x0000FF00u &&
           t->Bmask == 0x000000FFu && t->Amask == 0;
}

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
    if (s->BytesPerPixel != 4 || s->Amask != 0xFF000000u || s->Gmask != 0x0000FF00u)
        return Kind::None;
    if (s->Rmask == 0x00FF0000u && s->Bmask == 0x000000FFu)
        return Kind::ClearOrOpaque;
    if (s->Rmask == 0x000000FFu && s->Bmask == 0x00FF0000u)
        return Kind::Picture;
    return Kind::None;
}

bool partlyTransparent(Uint32 pixel) {
    return ((pixel >> 24) - 1u) < 254u;
}

// What an opaque pixel keeps of the target: its top byte under the classic
// SDL 1.2, nothing under SDL2 (sdl12-compat), which writes the source's
// alpha there too. The check against the SDL in use picks it.
Uint32 opaqueKeeps = 0xFF000000u;

// Pixels of a 0xAARRGGBB source with alpha 0 or 255 only: an opaque one
// replaces the colour (and the top byte as opaqueKeeps says), a transparent
// one leaves the target alone. Stops at the first pixel with any other alpha;
// returns how many pixels it did.
#if defined(__SSE2__)
// Four pixels at a time, each source pixel read once (the chunks are larger
// than the caches): a block of clear pixels is not written at all, a block
// holding any other alpha is left to the pixel loop, which stops in it.
int copyClearOrOpaque(const Uint32* __restrict source, Uint32* __restrict target, int count) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i solidAlpha = _mm_set1_epi32(0xFF);
    const __m128i topByte = _mm_set1_epi32(static_cast<int>(opaqueKeeps));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m128i alpha = _mm_srli_epi32(s, 24);
        const __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        const int clearBits = _mm_movemask_ps(_mm_castsi128_ps(clear));
        const int solidBits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(alpha, solidAlpha)));
        if ((clearBits | solidBits) != 0xF)
            break;
        if (clearBits == 0xF)
            continue;
        __m128i* to = reinterpret_cast<__m128i*>(target + i);
        const __m128i keep = _mm_or_si128(clear, topByte);
        const __m128i d = _mm_loadu_si128(to);
        _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(d, keep), _mm_andnot_si128(keep, s)));
    }
    for (; i < count; ++i) {
        if (partlyTransparent(source[i]))
            return i;
        const Uint32 keep = (source[i] >> 24) ? opaqueKeeps : 0xFFFFFFFFu;
        target[i] = (target[i] & keep) | (source[i] & ~keep);
    }
    return count;
}
#else
// Branch-free loops, so the compiler vectorises them.
int copyClearOrOpaque(const Uint32* __restrict source, Uint32* __restrict target, int count) {
    Uint32 partial = 0;
    for (int i = 0; i < count; ++i)
        partial |= partlyTransparent(source[i]);
    int done = count;
    if (partial) {
        done = 0;
        while (!partlyTransparent(source[done]))
            ++done;
    }
    for (int i = 0; i < done; ++i) {
        const Uint32 keep = (source[i] >> 24) ? opaqueKeeps : 0xFFFFFFFFu;
        target[i] = (target[i] & keep) | (source[i] & ~keep);
    }
    return done;
}
#endif

// SDL's blend of a 0xAABBGGRR picture pixel onto 0x00RRGGBB, in its own
// unsigned arithmetic (a channel may carry into its neighbour, as in SDL),
// with the target's top byte cleared.
inline Uint32 blendPicturePixel(Uint32 s, Uint32 d) {
    const Uint32 a = s >> 24;
    const Uint32 sR = s & 0xFF, sG = (s >> 8) & 0xFF, sB = (s >> 16) & 0xFF;
    const Uint32 dR = (d >> 16) & 0xFF, dG = (d >> 8) & 0xFF, dB = d & 0xFF;
    const Uint32 r = (((sR - dR) * a + 255) >> 8) + dR;
    const Uint32 g = (((sG - dG) * a + 255) >> 8) + dG;
    const Uint32 b = (((sB - dB) * a + 255) >> 8) + dB;
    return a ? (r << 16) | (g << 8) | b : d;
}

void blendPictureRow(const Uint32* __restrict source, Uint32* __restrict target, int count) {
    for (int i = 0; i < count; ++i)
        target[i] = blendPicturePixel(source[i], target[i]);
}

// SDL's per-surface alpha blend of 0x00RRGGBB onto 0x00RRGGBB, in its own
// unsigned arithmetic: red and blue together, green alone (so blue's
// borrow may reach red, as in SDL), the top byte set.
inline Uint32 blendSurfacePixel(Uint32 s, Uint32 d, Uint32 a) {
    const Uint32 s1 = s & 0xFF00FFu, d1 = d & 0xFF00FFu;
    const Uint32 redBlue = (d1 + ((s1 - d1) * a >> 8)) & 0xFF00FFu;
    const Uint32 s2 = s & 0xFF00u, d2 = d & 0xFF00u;
    const Uint32 green = (d2 + ((s2 - d2) * a >> 8)) & 0xFF00u;
    return redBlue | green | 0xFF000000u;
}

#if defined(__SSE2__)
// x * a modulo 2^32 in each 32-bit lane, a below 2^16 in every 16-bit lane:
// the low half's full product plus the high half's low product moved up.
inline __m128i times(__m128i x, __m128i a) {
    return _mm_add_epi32(_mm_mullo_epi16(x, a), _mm_slli_epi32(_mm_mulhi_epu16(x, a), 16));
}

// SDL's blend of the colour channels of four pixels, red and blue together
// and green apart, each alpha in both 16-bit halves of its lane; the top
// byte comes out 0.
inline __m128i blendColours(__m128i s, __m128i d, __m128i alpha) {
    const __m128i redBlueMask = _mm_set1_epi32(0xFF00FF);
    const __m128i greenMask = _mm_set1_epi32(0xFF00);
    const __m128i d1 = _mm_and_si128(d, redBlueMask);
    const __m128i s1 = _mm_and_si128(s, redBlueMask);
    const __m128i redBlue = _mm_and_si128(
        _mm_add_epi32(d1, _mm_srli_epi32(times(_mm_sub_epi32(s1, d1), alpha), 8)), redBlueMask);
    const __m128i d2 = _mm_and_si128(d, greenMask);
    const __m128i s2 = _mm_and_si128(s, greenMask);
    const __m128i green = _mm_and_si128(
        _mm_add_epi32(d2, _mm_srli_epi32(times(_mm_sub_epi32(s2, d2), alpha), 8)), greenMask);
    return _mm_or_si128(redBlue, green);
}
#endif

void blendSurfaceRow(const Uint32* __restrict source, Uint32* __restrict target, int count,
                     Uint32 a) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i alpha = _mm_set1_epi16(static_cast<short>(a));
    const __m128i topByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        __m128i* to = reinterpret_cast<__m128i*>(target + i);
        const __m128i d = _mm_loadu_si128(to);
        _mm_storeu_si128(to, _mm_or_si128(blendColours(s, d, alpha), topByte));
    }
#endif
    for (; i < count; ++i)
        target[i] = blendSurfacePixel(source[i], target[i], a);
}

// SDL's per-pixel alpha blend of 0xAARRGGBB onto 0x00RRGGBB: opaque pixels
// copied with the target's top byte kept, the others blended as a panel is
// but keeping the target's top byte (alpha 0 so leaves the pixel alone).
inline Uint32 blendTextPixel(Uint32 s, Uint32 d) {
    const Uint32 a = s >> 24;
    if (a == 0xFF)
        return (s & 0x00FFFFFFu) | (d & 0xFF000000u);
    const Uint32 s1 = s & 0xFF00FFu, d1 = d & 0xFF00FFu;
    const Uint32 redBlue = (d1 + ((s1 - d1) * a >> 8)) & 0xFF00FFu;
    const Uint32 s2 = s & 0xFF00u, d2 = d & 0xFF00u;
    const Uint32 green = (d2 + ((s2 - d2) * a >> 8)) & 0xFF00u;
    return redBlue | green | (d & 0xFF000000u);
}

void blendTextRow(const Uint32* __restrict source, Uint32* __restrict target, int count) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i topByte = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i solid = _mm_set1_epi32(0xFF);
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        __m128i* to = reinterpret_cast<__m128i*>(target + i);
        const __m128i d = _mm_loadu_si128(to);
        const __m128i a = _mm_srli_epi32(s, 24);
        const __m128i alpha = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        const __m128i keptTop = _mm_and_si128(d, topByte);
        const __m128i blended = _mm_or_si128(blendColours(s, d, alpha), keptTop);
        const __m128i copied = _mm_or_si128(keptTop, _mm_andnot_si128(topByte, s));
        const __m128i full = _mm_cmpeq_epi32(a, solid);
        _mm_storeu_si128(
            to, _mm_or_si128(_mm_and_si128(full, copied), _mm_andnot_si128(full, blended)));
    }
#endif
    for (; i < count; ++i)
        target[i] = blendTextPixel(source[i], target[i]);
}

Uint32* rowOf(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
}

// The copies above stand in for SDL only where they give its bytes; this
// checks that once against the SDL in use: every alpha value of a picture
// and of a text, both of a chunk, and for a panel's alpha every pair of
// source and target values of the red and green channels.
bool sameAsSdl(Kind kind, Uint32 surfaceAlpha) {
    const bool panel = kind == Kind::SurfaceAlpha;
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
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed ^ (seed >> 15);
    };
    for (int y = 0; same && y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Uint32 u = static_cast<Uint32>(x), v = static_cast<Uint32>(y);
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
                blendPictureRow(rowOf(source, 0, y), rowOf(ours, 0, y), w);
            else if (panel)
                blendSurfaceRow(rowOf(source, 0, y), rowOf(ours, 0, y), w, surfaceAlpha);
            else if (kind == Kind::TextBlend)
                blendTextRow(rowOf(source, 0, y), rowOf(ours, 0, y), w);
            else
                same = same && copyClearOrOpaque(rowOf(source, 0, y), rowOf(ours, 0, y), w) == w;
        }
        for (int y = 0; same && y < h; ++y)
            for (int x = 0; same && x < w; ++x)
                same = *rowOf(ours, x, y) == *rowOf(theirs, x, y);
    }
    return same;
}

bool usable(Kind kind, Uint32 surfaceAlpha) {
    static signed char clearOrOpaque = -1;
    static signed char picture = -1;
    static signed char text = -1;
    static signed char panels[256];
    static bool panelsUnknown = true;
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
            opaqueKeeps = 0;
            known = sameAsSdl(kind, surfaceAlpha) ? 1 : 0;
            if (!known)
                opaqueKeeps = 0xFF000000u;
        }
    }
    return known == 1;
}

// A run of one opaque pixel: its colour replaces the target's, whose top
// byte stays as opaqueKeeps says (else it is the pixel's).
void fillOpaque(Uint32* target, int count, Uint32 pixel) {
    const Uint32 colour = pixel & ~opaqueKeeps;
    int i = 0;
#if defined(__SSE2__)
    const __m128i topByte = _mm_set1_epi32(static_cast<int>(opaqueKeeps));
    const __m128i fill = _mm_set1_epi32(static_cast<int>(colour));
    for (; i + 4 <= count; i += 4) {
        __m128i* to = reinterpret_cast<__m128i*>(target + i);
        _mm_storeu_si128(to, _mm_or_si128(_mm_and_si128(_mm_loadu_si128(to), topByte), fill));
    }
#endif
    for (; i < count; ++i)
        target[i] = (target[i] & opaqueKeeps) | colour;
}

} // namespace

bool fastBlitRunsOwnPath(SDL_Surface* source, const OpaqueRuns& runs, const SDL_Surface* target) {
    return runs.of() == source && runs.built() && kindOf(source, target) == Kind::ClearOrOpaque &&
           usable(Kind::ClearOrOpaque, 0);
}

void fastFillOpaque(Uint32* target, int count, Uint32 pixel) {
    fillOpaque(target, count, pixel);
}

int fastBlitRuns(SDL_Surface* source, const OpaqueRuns& runs, SDL_Rect* sourceRect,
                 SDL_Surface* target, SDL_Rect* at) {
    if (!fastBlitRunsOwnPath(source, runs, target))
        return fastBlit(source, sourceRect, target, at);
    SDL_Rect whole = {0, 0, 0, 0};
    SDL_Rect* d = at ? at : &whole;
    int sx, sy, w, h;
    if (!SdlClip::blitArea(source, sourceRect, target, d, sx, sy, w, h))
        return 0;
    const int right = sx + w;
    for (int r = 0; r < h; ++r) {
        Uint32* to = rowOf(target, d->x, d->y + r);
        for (const OpaqueRuns::Run* run = runs.first(sy + r); run != runs.last(sy + r); ++run) {
            const int begin = std::max(run->begin, sx);
            const int end = std::min(run->end, right);
            if (begin < end)
                fillOpaque(to + (begin - sx), end - begin, run->pixel);
        }
    }
    return 0;
}

int fastBlit(SDL_Surface* source, SDL_Rect* sourceRect, SDL_Surface* target, SDL_Rect* at) {
    const Kind kind = kindOf(source, target);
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
            blendPictureRow(from, to, w);
            continue;
        }
        if (kind == Kind::SurfaceAlpha) {
            blendSurfaceRow(from, to, w, surfaceAlpha);
            continue;
        }
        const int done = copyClearOrOpaque(from, to, w);
        if (done < w && usable(Kind::TextBlend, 0)) {
            blendTextRow(from + done, to + done, w - done);
        } else if (done < w) {
            // Other alpha values: SDL blends the rest of the row.
            SDL_Rect rest = {static_cast<Sint16>(sx + done), static_cast<Sint16>(sy + r),
                             static_cast<Uint16>(w - done), 1};
            SDL_Rect restAt = {static_cast<Sint16>(d->x + done), static_cast<Sint16>(d->y + r), 0,
                               0};
            SDL_BlitSurface(source, &rest, target, &restAt);
        }
    }
    return 0;
}

bool fastBlitOwnPath(SDL_Surface* source, const SDL_Surface* target) {
    const Kind kind = kindOf(source, target);
    // Rows of a clear-or-opaque surface with other alpha values are blended.
    return kind != Kind::None && usable(kind, source->format->alpha) &&
           (kind != Kind::ClearOrOpaque || usable(Kind::TextBlend, 0));
}
