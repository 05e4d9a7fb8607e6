/*
 * Builds SDL surfaces in plain heap memory and does the fills, colour mapping and blits on their
 * 32-bit pixels. The create calls derive each channel's shift and loss from its mask once, and the
 * pixel code reads them back from the format. A blit is clipped first; lowerBlit then picks a row
 * loop or the general pixel loop from the source's flags, masks, alpha and key. setAlpha and
 * setColorKey change that state, so they must run before the blits they are meant to affect.
 */
#include "WebVideo.h"

#include "SdlClip.h"

#include <cstdlib>
#include <cstring>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace {

// Shift and loss of one channel from its mask, as SDL computes them.
void channelOf(Uint32 mask, Uint8& shift, Uint8& loss) {
    // For mask 0x0000FF00 the first loop shifts eight times (shift 8) and the second counts eight
    // ones, taking loss from 8 to 0. A five-bit mask such as 0xF800 gives shift 11 and loss 3.
    shift = 0;
    loss = 8;
    // A zero mask has no set bit to find, so the loop below would not end. The absent channel
    // keeps loss 8, which makes join shift any value up to 255 down to nothing.
    if (!mask)
        return;
    while (!(mask & 1)) {
        ++shift;
        mask >>= 1;
    }
    while (mask & 1) {
        --loss;
        mask >>= 1;
    }
}

SDL_PixelFormat* makeFormat(int depth, Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask) {
    // calloc leaves the fields not set below at zero, among them the colour key and the palette
    // pointer.
    auto* f = static_cast<SDL_PixelFormat*>(std::calloc(1, sizeof(SDL_PixelFormat)));
    if (!f)
        return nullptr;
    // The alpha mask is not part of the test: a caller that gives only an alpha mask gets the
    // default colours and keeps its own alpha.
    if (!rmask && !gmask && !bmask && depth > 8) {
        // SDL's default layout for a depth with no masks given.
        rmask = 0x00FF0000u;
        gmask = 0x0000FF00u;
        bmask = 0x000000FFu;
    }
    f->BitsPerPixel = static_cast<Uint8>(depth);
    f->BytesPerPixel = static_cast<Uint8>((depth + 7) / 8);
    f->Rmask = rmask;
    f->Gmask = gmask;
    f->Bmask = bmask;
    f->Amask = amask;
    channelOf(rmask, f->Rshift, f->Rloss);
    channelOf(gmask, f->Gshift, f->Gloss);
    channelOf(bmask, f->Bshift, f->Bloss);
    channelOf(amask, f->Ashift, f->Aloss);
    // With this value SDL_SRCALPHA alone blends nothing on a surface without an alpha mask, until
    // setAlpha lowers it.
    f->alpha = SDL_ALPHA_OPAQUE;
    return f;
}

// Takes over format: on failure it is freed here, so callers just return. The pixels pointer stays
// null for the caller to fill in.
SDL_Surface* makeSurface(Uint32 flags, int width, int height, SDL_PixelFormat* format) {
    auto* s = static_cast<SDL_Surface*>(std::calloc(1, sizeof(SDL_Surface)));
    if (!s) {
        std::free(format);
        return nullptr;
    }
    s->flags = flags;
    s->format = format;
    s->w = width;
    s->h = height;
    // Rows are rounded up to whole 32-bit words: width 10 at 32 bits gives (320 + 31) / 32 * 4 =
    // 40 bytes.
    s->pitch = static_cast<Uint16>((width * format->BitsPerPixel + 31) / 32 * 4);
    s->clip_rect.w = static_cast<Uint16>(width);
    s->clip_rect.h = static_cast<Uint16>(height);
    s->refcount = 1;
    return s;
}

Uint32* pixelAt(SDL_Surface* s, int x, int y) {
    // The pitch counts bytes, so y is applied before the cast and x, counted in pixels, after it.
    // Nothing is checked here: callers pass coordinates that are already clipped.
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
}

struct Rgba {
    Uint32 r, g, b, a;
};

// SDL's RGB_FROM_PIXEL for 8-bit channels; alpha 255 without an alpha mask.
Rgba split(Uint32 p, const SDL_PixelFormat* f) {
    Rgba c;
    // Narrow channels come back with zero low bits: a full five-bit channel gives 31 << 3 = 248,
    // not 255.
    c.r = ((p & f->Rmask) >> f->Rshift) << f->Rloss;
    c.g = ((p & f->Gmask) >> f->Gshift) << f->Gloss;
    c.b = ((p & f->Bmask) >> f->Bshift) << f->Bloss;
    c.a = f->Amask ? ((p & f->Amask) >> f->Ashift) << f->Aloss : 255;
    return c;
}

// SDL's ASSEMBLE_RGBA: the channels are ORed unmasked, so an out-of-range
// channel spills into its neighbour exactly as it does in SDL.
Uint32 join(Uint32 r, Uint32 g, Uint32 b, Uint32 a, const SDL_PixelFormat* f) {
    return ((r >> f->Rloss) << f->Rshift) | ((g >> f->Gloss) << f->Gshift) |
           ((b >> f->Bloss) << f->Bshift) | ((a >> f->Aloss) << f->Ashift);
}

// Also compares the alpha mask, unlike sameColours: only when both agree can a pixel be copied
// without touching any bit.
bool sameLayout(const SDL_PixelFormat* a, const SDL_PixelFormat* b) {
    return a->BitsPerPixel == b->BitsPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask &&
           a->Bmask == b->Bmask && a->Amask == b->Amask;
}

bool sameColours(const SDL_PixelFormat* a, const SDL_PixelFormat* b) {
    return a->Rmask == b->Rmask && a->Gmask == b->Gmask && a->Bmask == b->Bmask;
}

// One channel blended as SDL's MMX code does it: 16-bit lanes, the product
// shifted logically, the sum taken modulo 256.
inline Uint32 laneBlend(Uint32 s, Uint32 d, Uint32 a) {
    // The difference may wrap below zero, but only its low 16 bits count. For s 10, d 200, a 128:
    // -190 * 128 is 41216 modulo 65536, the shift gives 161, and 200 + 161 = 361 keeps 105,
    // halfway between the two.
    const Uint32 product = ((s - d) * a) & 0xFFFFu;
    return (d + (product >> 8)) & 0xFFu;
}

// A 32-bit pixel whose three colour bytes are blended lane by lane; the
// fourth byte is the target's.
Uint32 blendLanes(Uint32 s, Uint32 d, Uint32 a, Uint32 alphaLane) {
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const Uint32 dc = (d >> shift) & 0xFFu;
        // The lane is named by its bit shift, so 24 keeps the top byte. A shift other than 0, 8,
        // 16 or 24 would match no lane, and all four bytes would be blended.
        if (Uint32(shift) == alphaLane)
            out |= dc << shift;
        else
            out |= laneBlend((s >> shift) & 0xFFu, dc, a) << shift;
    }
    return out;
}

// A row blended at one per-surface alpha between the same RGB layouts (the
// dialog panels), each colour byte in its lane as blendLanes does it, the
// top byte set; four pixels at a time where the page has SIMD.
void blendRowAtSurfaceAlpha(const Uint32* s, Uint32* d, int count, Uint32 a) {
    // Both loops share this index: the SIMD loop leaves at most three pixels to the scalar one,
    // which does the whole row where there is no SIMD.
    int i = 0;
#if defined(__wasm_simd128__)
    const v128_t alpha = wasm_i16x8_splat(static_cast<int16_t>(a));
    const v128_t opaque = wasm_i32x4_splat(static_cast<int>(0xFF000000u));
    // 16-bit lanes: the product wraps as the & 0xFFFF does, the shift is
    // logical, and only each lane's low byte is kept (the sum modulo 256).
    auto half = [&](v128_t sp, v128_t dp) {
        return wasm_i16x8_add(dp, wasm_u16x8_shr(wasm_i16x8_mul(wasm_i16x8_sub(sp, dp), alpha), 8));
    };
    for (; i + 4 <= count; i += 4) {
        const v128_t sp = wasm_v128_load(s + i);
        const v128_t dp = wasm_v128_load(d + i);
        const v128_t low = half(wasm_u16x8_extend_low_u8x16(sp), wasm_u16x8_extend_low_u8x16(dp));
        const v128_t high =
            half(wasm_u16x8_extend_high_u8x16(sp), wasm_u16x8_extend_high_u8x16(dp));
        // Takes the even bytes, the low half of each 16-bit lane. A saturating narrow would be
        // wrong here: it would clamp a sum of 361 to 255 where the scalar loop gives 105.
        const v128_t out = wasm_i8x16_shuffle(low, high, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22,
                                              24, 26, 28, 30);
        wasm_v128_store(d + i, wasm_v128_or(out, opaque));
    }
#endif
    for (; i < count; ++i)
        d[i] = blendLanes(s[i], d[i], a, 24) | 0xFF000000u;
}

// Per-pixel alpha (0xAARRGGBB) onto the same colour order, as blendLanes
// does it, with alpha 255 a plain copy of the colours and the target's top
// byte kept: four pixels at a time. Written with the compilers' vector
// types, so that the native tests run the very loop the page runs.
void blendRowAtPixelAlpha(const Uint32* s, Uint32* d, int count) {
    int i = 0;
#if defined(__wasm_simd128__) || defined(__SSE2__)
    typedef Uint8 Bytes __attribute__((vector_size(16)));
    typedef Uint16 Lanes __attribute__((vector_size(16)));
    typedef Uint32 Pixels __attribute__((vector_size(16)));
    const Bytes zero = {};
    for (; i + 4 <= count; i += 4) {
        Pixels sp, dp;
        // Copied through memcpy because rows need not start on a 16-byte boundary.
        std::memcpy(&sp, s + i, 16);
        std::memcpy(&dp, d + i, 16);
        const Bytes sb = reinterpret_cast<Bytes>(sp), db = reinterpret_cast<Bytes>(dp);
        // Each pixel's alpha in its three colour lanes, 0 in its alpha lane
        // (which so keeps the target's byte).
        const Lanes aLow = reinterpret_cast<Lanes>(__builtin_shufflevector(
            sb, zero, 3, 16, 3, 16, 3, 16, 16, 16, 7, 16, 7, 16, 7, 16, 16, 16));
        const Lanes aHigh = reinterpret_cast<Lanes>(__builtin_shufflevector(
            sb, zero, 11, 16, 11, 16, 11, 16, 16, 16, 15, 16, 15, 16, 15, 16, 16, 16));
        const Lanes sLow = reinterpret_cast<Lanes>(__builtin_shufflevector(
            sb, zero, 0, 16, 1, 16, 2, 16, 3, 16, 4, 16, 5, 16, 6, 16, 7, 16));
        const Lanes sHigh = reinterpret_cast<Lanes>(__builtin_shufflevector(
            sb, zero, 8, 16, 9, 16, 10, 16, 11, 16, 12, 16, 13, 16, 14, 16, 15, 16));
        const Lanes dLow = reinterpret_cast<Lanes>(__builtin_shufflevector(
            db, zero, 0, 16, 1, 16, 2, 16, 3, 16, 4, 16, 5, 16, 6, 16, 7, 16));
        const Lanes dHigh = reinterpret_cast<Lanes>(__builtin_shufflevector(
            db, zero, 8, 16, 9, 16, 10, 16, 11, 16, 12, 16, 13, 16, 14, 16, 15, 16));
        // 16-bit lanes wrap as laneBlend's & 0xFFFF does; the low bytes are
        // the sums modulo 256.
        const Bytes low = reinterpret_cast<Bytes>(Lanes(dLow + (((sLow - dLow) * aLow) >> 8)));
        const Bytes high = reinterpret_cast<Bytes>(Lanes(dHigh + (((sHigh - dHigh) * aHigh) >> 8)));
        const Pixels blended = reinterpret_cast<Pixels>(__builtin_shufflevector(
            low, high, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30));
        // The comparison gives all ones or all zeros for each pixel, so it serves as a select mask
        // below. Full alpha needs its own case because the blend falls short there: 255 over 0
        // gives 65025 >> 8 = 254. Alpha 0 needs none, as its product is 0 and the target stays.
        const Pixels opaque = reinterpret_cast<Pixels>((sp >> 24) == 255);
        const Pixels copied = (sp & 0x00FFFFFFu) | (dp & 0xFF000000u);
        const Pixels out = (opaque & copied) | (~opaque & blended);
        std::memcpy(d + i, &out, 16);
    }
#endif
    // The remaining pixels, or the whole row without SIMD, with the same results as the vector
    // loop.
    for (; i < count; ++i) {
        const Uint32 sp = s[i], dp = d[i], a = sp >> 24;
        if (a == 255)
            d[i] = (sp & 0x00FFFFFFu) | (dp & 0xFF000000u);
        else if (a != 0)
            d[i] = blendLanes(sp, dp, a, 24);
    }
}

} // namespace

SDL_Surface* WebVideo::createSurface(Uint32 flags, int width, int height, int depth, Uint32 rmask,
                                     Uint32 gmask, Uint32 bmask, Uint32 amask) {
    // Zero width or height is allowed; any depth but 32 is refused.
    if (width < 0 || height < 0 || depth != 32)
        return nullptr;
    SDL_PixelFormat* format = makeFormat(depth, rmask, gmask, bmask, amask);
    if (!format)
        return nullptr;
    // Other flags are dropped. SDL_PREALLOC in particular must not get through, or freeSurface
    // would leave the pixels allocated.
    SDL_Surface* s = makeSurface(flags & (SDL_SRCALPHA | SDL_SRCCOLORKEY), width, height, format);
    if (!s)
        return nullptr;
    // lowerBlit uses the alpha mask only when this flag is set, so a surface with alpha blends
    // from the start, whatever flags were passed.
    if (amask)
        s->flags |= SDL_SRCALPHA;
    const size_t bytes = static_cast<size_t>(s->pitch) * height;
    // calloc may return null for zero bytes, which would look like a failure, so an empty surface
    // gets one byte.
    s->pixels = std::calloc(bytes ? bytes : 1, 1);
    if (!s->pixels) {
        std::free(format);
        std::free(s);
        return nullptr;
    }
    return s;
}

SDL_Surface* WebVideo::createSurfaceFrom(void* pixels, int width, int height, int pitch,
                                         Uint32 rmask, Uint32 gmask, Uint32 bmask, Uint32 amask) {
    SDL_PixelFormat* format = makeFormat(32, rmask, gmask, bmask, amask);
    if (!format)
        return nullptr;
    // SDL_PREALLOC tells freeSurface to leave the caller's pixels alone.
    SDL_Surface* s = makeSurface(SDL_PREALLOC, width, height, format);
    if (!s)
        return nullptr;
    if (amask)
        s->flags |= SDL_SRCALPHA;
    // Replaces the pitch makeSurface worked out, since the caller's rows may be padded.
    s->pitch = static_cast<Uint16>(pitch);
    s->pixels = pixels;
    return s;
}

void WebVideo::freeSurface(SDL_Surface* surface) {
    // Each holder's call drops one reference, and only the last one frees. The format goes with
    // the surface, so two surfaces must not share one.
    if (!surface || --surface->refcount > 0)
        return;
    if (!(surface->flags & SDL_PREALLOC))
        std::free(surface->pixels);
    std::free(surface->format);
    std::free(surface);
}

// result may be the same rectangle as a, as in fillRect: each axis is read completely before it is
// written. For x -5, w 20 against x 0, w 10, low is 0 and high is 10, so w is 10.
SDL_bool WebVideo::intersect(const SDL_Rect* a, const SDL_Rect* b, SDL_Rect* result) {
    int low = a->x, high = a->x + a->w;
    if (b->x > low)
        low = b->x;
    if (b->x + b->w < high)
        high = b->x + b->w;
    result->x = static_cast<Sint16>(low);
    // For rectangles that lie apart, high - low is negative and would wrap to a large Uint16, so
    // it becomes 0.
    result->w = static_cast<Uint16>(high > low ? high - low : 0);
    low = a->y;
    high = a->y + a->h;
    if (b->y > low)
        low = b->y;
    if (b->y + b->h < high)
        high = b->y + b->h;
    result->y = static_cast<Sint16>(low);
    result->h = static_cast<Uint16>(high > low ? high - low : 0);
    return (result->w && result->h) ? SDL_TRUE : SDL_FALSE;
}

SDL_bool WebVideo::setClipRect(SDL_Surface* surface, const SDL_Rect* rect) {
    if (!surface)
        return SDL_FALSE;
    SDL_Rect whole = {0, 0, static_cast<Uint16>(surface->w), static_cast<Uint16>(surface->h)};
    if (!rect) {
        surface->clip_rect = whole;
        return SDL_TRUE;
    }
    // Cutting to the surface is what lets fillRect write without bounds checks. A rectangle wholly
    // outside leaves an empty clip and returns SDL_FALSE, and fills then draw nothing.
    return intersect(rect, &whole, &surface->clip_rect);
}

int WebVideo::setAlpha(SDL_Surface* surface, Uint32 flags, Uint8 alpha) {
    if (!surface)
        return -1;
    if (flags & SDL_SRCALPHA) {
        surface->flags |= SDL_SRCALPHA;
        surface->format->alpha = alpha;
    } else {
        surface->flags &= ~SDL_SRCALPHA;
        // The passed alpha is ignored here. The reset matters even without blending, because
        // lowerBlit can write this value into the alpha bits of a target during a plain copy.
        surface->format->alpha = SDL_ALPHA_OPAQUE;
    }
    return 0;
}

int WebVideo::setColorKey(SDL_Surface* surface, Uint32 flags, Uint32 key) {
    if (!surface)
        return -1;
    if (flags & SDL_SRCCOLORKEY) {
        surface->flags |= SDL_SRCCOLORKEY;
        surface->format->colorkey = key;
    } else {
        surface->flags &= ~SDL_SRCCOLORKEY;
        surface->format->colorkey = 0;
    }
    return 0;
}

// ORs in the whole alpha mask, so the colour is opaque. With the default masks, 0x12, 0x34, 0x56
// gives 0x00123456.
Uint32 WebVideo::mapRGB(const SDL_PixelFormat* f, Uint8 r, Uint8 g, Uint8 b) {
    return ((r >> f->Rloss) << f->Rshift) | ((g >> f->Gloss) << f->Gshift) |
           ((b >> f->Bloss) << f->Bshift) | f->Amask;
}

Uint32 WebVideo::mapRGBA(const SDL_PixelFormat* f, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    return ((r >> f->Rloss) << f->Rshift) | ((g >> f->Gloss) << f->Gshift) |
           ((b >> f->Bloss) << f->Bshift) | (((a >> f->Aloss) << f->Ashift) & f->Amask);
}

void WebVideo::getRGBA(Uint32 pixel, const SDL_PixelFormat* f, Uint8* r, Uint8* g, Uint8* b,
                       Uint8* a) {
    const Rgba c = split(pixel, f);
    *r = static_cast<Uint8>(c.r);
    *g = static_cast<Uint8>(c.g);
    *b = static_cast<Uint8>(c.b);
    *a = static_cast<Uint8>(c.a);
}

int WebVideo::fillRect(SDL_Surface* target, SDL_Rect* rect, Uint32 colour) {
    if (!target || !target->pixels)
        return -1;
    SDL_Rect area;
    if (rect) {
        // Clips the caller's rectangle in place, so after the call it holds the area really
        // filled. Nothing left to fill counts as success.
        if (!intersect(rect, &target->clip_rect, rect))
            return 0;
        area = *rect;
    } else {
        area = target->clip_rect;
    }
    // The colour is stored as it is, without blending, so it must already be in the target's
    // layout, as mapRGB returns it.
    for (int y = area.y; y < area.y + area.h; ++y) {
        Uint32* row = pixelAt(target, area.x, y);
        for (int x = 0; x < area.w; ++x)
            row[x] = colour;
    }
    return 0;
}

int WebVideo::blit(SDL_Surface* source, SDL_Rect* sourceRect, SDL_Surface* target,
                   SDL_Rect* targetRect) {
    if (!source || !target || source->locked || target->locked)
        return -1;
    SDL_Rect whole = {0, 0, 0, 0};
    // Without a target rectangle, a local one at 0, 0 stands in, so the clipped area still has
    // somewhere to go.
    SDL_Rect* d = targetRect ? targetRect : &whole;
    int sx, sy, w, h;
    if (!SdlClip::blitArea(source, sourceRect, target, d, sx, sy, w, h))
        return 0;
    // Checked after clipping, so a blit with nothing to draw returns 0 whatever the depths.
    if (source->format->BytesPerPixel != 4 || target->format->BytesPerPixel != 4)
        return -1;
    // The size comes from d, so this relies on blitArea having left the clipped width and height
    // there.
    SDL_Rect from = {static_cast<Sint16>(sx), static_cast<Sint16>(sy), d->w, d->h};
    lowerBlit(source, from, target, *d);
    return 0;
}

// Expects both rectangles to be clipped already and takes the size from to alone. The cases are
// tried from the narrowest to the most general, and each of the first three returns once its rows
// are done.
void WebVideo::lowerBlit(SDL_Surface* source, const SDL_Rect& from, SDL_Surface* target,
                         const SDL_Rect& to) {
    const SDL_PixelFormat* sf = source->format;
    const SDL_PixelFormat* df = target->format;
    const bool keyed = (source->flags & SDL_SRCCOLORKEY) != 0;
    // Blending counts as on only if it can change something: a flagged surface with alpha 255 and
    // no alpha mask is copied instead.
    const bool alpha =
        (source->flags & SDL_SRCALPHA) && (sf->alpha != SDL_ALPHA_OPAQUE || sf->Amask);
    const Uint32 surfaceAlpha = sf->alpha;
    const Uint32 colourMask = sf->Rmask | sf->Gmask | sf->Bmask;
    // True when both sides share their colour masks and these fill the lower three bytes, which
    // leaves the top byte as the one that is not a colour.
    const bool rgbLanes = sameColours(sf, df) && colourMask == 0x00FFFFFFu;
    // Alpha bits are removed from the key here and from the pixel below, so a keyed colour matches
    // whatever its alpha.
    const Uint32 key = sf->colorkey & ~sf->Amask;

    // A plain copy between the same layouts is the rows as they are.
    if (!alpha && !keyed && sameLayout(sf, df)) {
        // memmove, because source and target may be one surface and a row may then overlap itself.
        for (int row = 0; row < to.h; ++row)
            std::memmove(pixelAt(target, to.x, to.y + row), pixelAt(source, from.x, from.y + row),
                         static_cast<size_t>(to.w) * 4);
        return;
    }

    // Per-surface alpha between RGB layouts, as SDL's own loop for it gives.
    if (alpha && !sf->Amask && !keyed && rgbLanes && surfaceAlpha != 128) {
        for (int row = 0; row < to.h; ++row)
            blendRowAtSurfaceAlpha(pixelAt(source, from.x, from.y + row),
                                   pixelAt(target, to.x, to.y + row), to.w, surfaceAlpha);
        return;
    }

    // Per-pixel alpha in the colour order of the target (text, terrain).
    if (alpha && sf->Amask == 0xFF000000u && rgbLanes) {
        for (int row = 0; row < to.h; ++row)
            blendRowAtPixelAlpha(pixelAt(source, from.x, from.y + row),
                                 pixelAt(target, to.x, to.y + row), to.w);
        return;
    }

    // What is left: keyed sources, surface alpha 128, other channel orders or alpha positions, and
    // copies that change the layout.
    for (int row = 0; row < to.h; ++row) {
        const Uint32* s = pixelAt(source, from.x, from.y + row);
        Uint32* d = pixelAt(target, to.x, to.y + row);
        for (int i = 0; i < to.w; ++i) {
            const Uint32 sp = s[i];
            const Uint32 dp = d[i];
            if (alpha && sf->Amask) {
                // Per-pixel alpha; a colour key plays no part.
                const Uint32 a = (sp & sf->Amask) >> sf->Ashift << sf->Aloss;
                // Here alpha may sit elsewhere, for instance in 0x000000FF below the colours:
                // Ashift is then 0, and blendLanes keeps the lowest byte of the target.
                if (sameColours(sf, df)) {
                    if (a == 0)
                        continue;
                    if (a == 255) {
                        d[i] = (sp & colourMask) | (dp & ~colourMask);
                        continue;
                    }
                    d[i] = blendLanes(sp, dp, a, sf->Ashift);
                    continue;
                }
                if (a == 0)
                    continue;
                const Rgba sc = split(sp, sf);
                const Rgba dc = split(dp, df);
                // Adding 255 makes full alpha exact: 255 over 0 gives 65280 >> 8 = 255. Where the
                // source is darker the unsigned difference wraps: 100 over 200 at alpha 128 gives
                // 0x1000096, which is 150 plus bit 24. join does not mask that bit, so it survives
                // in a channel at shift 0 and falls off the top from shift 8 on.
                const Uint32 r = (((sc.r - dc.r) * a + 255) >> 8) + dc.r;
                const Uint32 g = (((sc.g - dc.g) * a + 255) >> 8) + dc.g;
                const Uint32 b = (((sc.b - dc.b) * a + 255) >> 8) + dc.b;
                d[i] = join(r, g, b, dc.a, df);
                continue;
            }
            // Must come before any write, so that a keyed pixel leaves the target as it was.
            if (keyed && (sp & ~sf->Amask) == key)
                continue;
            if (alpha) {
                // Per-surface alpha.
                // SDL's own loop for this case sets the top byte.
                if (rgbLanes && !keyed) {
                    // Clearing each low bit first keeps carries out of the neighbouring channel;
                    // the last term gives back the 1 lost when both are odd. 7 and 5: (6 + 4) >> 1
                    // = 5, plus 1 is 6.
                    if (surfaceAlpha == 128)
                        d[i] = ((((sp & 0x00FEFEFEu) + (dp & 0x00FEFEFEu)) >> 1) +
                                (sp & dp & 0x00010101u)) |
                               0xFF000000u;
                    else
                        d[i] = blendLanes(sp, dp, surfaceAlpha, 24) | 0xFF000000u;
                    continue;
                }
                // Keyed sources and other layouts round differently from blendLanes: 255 over 0 at
                // alpha 200 gives 200 here and 199 there.
                const Rgba sc = split(sp, sf);
                const Rgba dc = split(dp, df);
                const Uint32 a = surfaceAlpha;
                const Uint32 r = (((sc.r - dc.r) * a + 255) >> 8) + dc.r;
                const Uint32 g = (((sc.g - dc.g) * a + 255) >> 8) + dc.g;
                const Uint32 b = (((sc.b - dc.b) * a + 255) >> 8) + dc.b;
                d[i] = join(r, g, b, dc.a, df);
                continue;
            }
            // A plain copy.
            if (sameLayout(sf, df) && !keyed) {
                d[i] = sp;
            } else if (sameColours(sf, df) && !keyed) {
                // The layouts differ only in alpha: with a target mask of 0xFF000000 and surface
                // alpha 255, 0x00123456 becomes 0xFF123456. A target without alpha gets the colour
                // bits alone.
                d[i] = df->Amask ? sp | ((sf->alpha >> df->Aloss) << df->Ashift) : sp & colourMask;
            } else {
                const Rgba sc = split(sp, sf);
                // A keyed copy writes the surface's alpha, an unkeyed one the pixel's own, which
                // split gives as 255 where the source has none.
                d[i] = join(sc.r, sc.g, sc.b, df->Amask ? (keyed ? sf->alpha : sc.a) : 0, df);
            }
        }
    }
}
