#include "BlitRows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool partlyTransparent(Uint32 pixel) {
    return ((pixel >> 24) - 1u) < 254u;
}

} // namespace

#if defined(__SSE2__)
// Four pixels at a time, each source pixel read once (the chunks are larger
// than the caches): a block of clear pixels is not written at all, a block
// holding any other alpha is left to the pixel loop, which stops in it.
int BlitRows::copyClearOrOpaque(const Uint32* __restrict source, Uint32* __restrict target,
                                int count) {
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
int BlitRows::copyClearOrOpaque(const Uint32* __restrict source, Uint32* __restrict target,
                                int count) {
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

namespace {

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

} // namespace

void BlitRows::blendPictureRow(const Uint32* __restrict source, Uint32* __restrict target,
                               int count) {
    for (int i = 0; i < count; ++i)
        target[i] = blendPicturePixel(source[i], target[i]);
}

namespace {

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

} // namespace

void BlitRows::blendSurfaceRow(const Uint32* __restrict source, Uint32* __restrict target,
                               int count, Uint32 a) {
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

namespace {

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

} // namespace

void BlitRows::blendTextRow(const Uint32* __restrict source, Uint32* __restrict target, int count) {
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

void BlitRows::fillOpaque(Uint32* target, int count, Uint32 pixel) {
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
