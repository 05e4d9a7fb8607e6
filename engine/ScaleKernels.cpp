#include "ScaleKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Wider paths picked at run time on processors that have them.
#if defined(__x86_64__) && defined(__GNUC__)
#define FATHOMDRIFT_PRESENTER_X86 1
#include <immintrin.h>
#endif

namespace {

// One channel pair at a time: red and blue share a word, green has its own;
// the top byte is not shown.
inline Uint32 mix(Uint32 p, Uint32 q, int weight) {
    const Uint32 w1 = static_cast<Uint32>(weight);
    const Uint32 w0 = 256 - w1;
    const Uint32 rb = (((p & 0xFF00FF) * w0 + (q & 0xFF00FF) * w1) >> 8) & 0xFF00FF;
    const Uint32 g = (((p & 0x00FF00) * w0 + (q & 0x00FF00) * w1) >> 8) & 0x00FF00;
    return rb | g;
}

#if defined(FATHOMDRIFT_PRESENTER_X86)
// Four window pixels at a time from one load of four playfield pixels and
// one of the four after them: a shuffle picks each window pixel's first tap
// from the one and its second from the other (the same positions). Only
// for blocks whose four first taps lie within four pixels (scales from
// about 1 up); returns the window pixels done.
__attribute__((target("ssse3"))) int filterBySsse3(const Uint32* in, Uint32* out, int from, int to,
                                                   int lastX, const int* first, const Uint8* masks,
                                                   const Uint16* lanes) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    int d = from;
    for (; d + 4 <= to; d += 4) {
        const int sx = first[d];
        if (masks[16 * d] == 0xFF || sx + 4 > lastX)
            break;
        const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks + 16 * d));
        const __m128i p =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + sx)), mask);
        const __m128i q =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + sx + 1)), mask);
        const __m128i w1a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + 4 * d));
        const __m128i w1b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + 4 * d + 8));
        const __m128i lo = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), _mm_sub_epi16(full, w1a)),
                          _mm_mullo_epi16(_mm_unpacklo_epi8(q, zero), w1a)),
            8);
        const __m128i hi = _mm_srli_epi16(
            _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), _mm_sub_epi16(full, w1b)),
                          _mm_mullo_epi16(_mm_unpackhi_epi8(q, zero), w1b)),
            8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + d - from),
                         _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
    }
    return d - from;
}

// Two 16-byte loads as the two halves of one register.
__attribute__((target("avx2"))) inline __m256i pair(const void* low, const void* high) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(low))),
        _mm_loadu_si128(static_cast<const __m128i*>(high)), 1);
}

// The shuffle's loop eight window pixels at a time: two blocks of four, one
// to each half of the register (AVX2 shuffles within halves).
__attribute__((target("avx2"))) int filterByAvx2(const Uint32* in, Uint32* out, int from, int to,
                                                 int lastX, const int* first, const Uint8* masks,
                                                 const Uint16* lanes) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    int d = from;
    for (; d + 8 <= to; d += 8) {
        const int sx = first[d], sx4 = first[d + 4];
        if (masks[16 * d] == 0xFF || masks[16 * (d + 4)] == 0xFF || sx4 + 4 > lastX)
            break;
        const __m256i mask = pair(masks + 16 * d, masks + 16 * (d + 4));
        const __m256i p = _mm256_shuffle_epi8(pair(in + sx, in + sx4), mask);
        const __m256i q = _mm256_shuffle_epi8(pair(in + sx + 1, in + sx4 + 1), mask);
        // Weights of pixels 0-3 and 4-7, regrouped as the halves unpack:
        // 0, 1 | 4, 5 and 2, 3 | 6, 7.
        const __m256i first4 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 4 * d));
        const __m256i next4 =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 4 * d + 16));
        const __m256i w1a = _mm256_permute2x128_si256(first4, next4, 0x20);
        const __m256i w1b = _mm256_permute2x128_si256(first4, next4, 0x31);
        const __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(
                _mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), _mm256_sub_epi16(full, w1a)),
                _mm256_mullo_epi16(_mm256_unpacklo_epi8(q, zero), w1a)),
            8);
        const __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(
                _mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), _mm256_sub_epi16(full, w1b)),
                _mm256_mullo_epi16(_mm256_unpackhi_epi8(q, zero), w1b)),
            8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + d - from),
                            _mm256_and_si256(_mm256_packus_epi16(lo, hi), colour));
    }
    return d - from;
}

// Eight pixels at a time: the same arithmetic as the SSE2 loop.
__attribute__((target("avx2"))) int mixByAvx2(const Uint32* top, const Uint32* bottom, Uint32* out,
                                              int width, int weight) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i w1 = _mm256_set1_epi16(static_cast<short>(weight));
    const __m256i w0 = _mm256_set1_epi16(static_cast<short>(256 - weight));
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i));
        const __m256i lo = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), w0),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), w1)),
            8);
        const __m256i hi = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), w0),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), w1)),
            8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
    }
    return i;
}

// 2 for AVX2, 1 for SSSE3, 0 for neither: the processor's, unless
// FATHOMDRIFT_PRESENTER_PATH ("sse2" or "ssse3") holds it narrower, as the
// tests do to run every path.
int vectorLevel() {
    static const int level = [] {
        int widest = __builtin_cpu_supports("avx2") ? 2 : __builtin_cpu_supports("ssse3") ? 1 : 0;
        const char* cap = std::getenv("FATHOMDRIFT_PRESENTER_PATH");
        if (cap && std::strcmp(cap, "sse2") == 0)
            widest = 0;
        else if (cap && std::strcmp(cap, "ssse3") == 0)
            widest = std::min(widest, 1);
        return widest;
    }();
    return level;
}
#endif

} // namespace

void ScaleKernels::makeTaps(Taps& taps, int source, int scaled) {
    taps.first.assign(scaled, 0);
    taps.weight.assign(scaled, 0);
    // Pixel centres line up: window pixel d samples the playfield at
    // (d + 0.5) * source / scaled - 0.5.
    for (int d = 0; d < scaled; ++d) {
        double at = (d + 0.5) * source / scaled - 0.5;
        if (at < 0)
            at = 0;
        int first = static_cast<int>(std::floor(at));
        int weight = static_cast<int>((at - first) * 256 + 0.5);
        if (first >= source - 1) {
            first = source - 1;
            weight = 0;
        }
        taps.first[d] = first;
        taps.weight[d] = weight;
    }
    // The second tap's weight once per channel, for the vector loops.
    taps.lanes.assign(static_cast<size_t>(scaled) * 4 + 8, 0);
    for (int d = 0; d < scaled; ++d)
        std::fill_n(taps.lanes.begin() + 4 * d, 4, static_cast<Uint16>(taps.weight[d]));
    // For the shuffle: where the four window pixels from d on find their
    // first taps among the four playfield pixels from d's on, byte by byte;
    // 0xFF first when they lie further apart.
    taps.masks.assign(static_cast<size_t>(scaled) * 16, 0xFF);
    for (int d = 0; d + 4 <= scaled; ++d) {
        if (taps.first[d + 3] - taps.first[d] > 3)
            continue;
        for (int i = 0; i < 4; ++i)
            for (int b = 0; b < 4; ++b)
                taps.masks[16 * d + 4 * i + b] =
                    static_cast<Uint8>(4 * (taps.first[d + i] - taps.first[d]) + b);
    }
}

void ScaleKernels::repeatRow(const Uint32* in, Uint32* out, int x1, int x2, int k) {
    // Window pixels x1 to x2 of a row, each playfield pixel written k times:
    // the first playfield pixel's remaining copies, then whole groups.
    int sx = x1 / k;
    int dx = x1;
    for (int lead = x1 % k; lead && lead < k && dx < x2; ++lead)
        out[dx++] = in[sx];
    if (x1 % k)
        ++sx;
    const int groups = (x2 - dx) / k;
    Uint32* o = out + dx;
    const Uint32* i = in + sx;
    int g = 0;
    if (k == 1) {
        std::memcpy(o, i, static_cast<size_t>(groups) * 4);
        g = groups;
    }
#if defined(__SSE2__)
    else if (k == 2) {
        for (; g + 4 <= groups; g += 4, o += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(i + g));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi32(v, v));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 4), _mm_unpackhi_epi32(v, v));
        }
    } else if (k == 4) {
        for (; g < groups; ++g, o += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_set1_epi32(static_cast<int>(i[g])));
    }
#endif
    for (; g < groups; ++g)
        for (int j = 0; j < k; ++j)
            *o++ = i[g];
    dx += groups * k;
    sx += groups;
    for (; dx < x2; ++dx)
        out[dx] = in[sx];
}

void ScaleKernels::filterAcross(const Taps& tapsX, int sourceWidth, const Uint32* in, Uint32* out,
                                int x1, int x2) {
    const int lastX = sourceWidth - 1;
    // The window pixels whose second tap is inside the row; past them only
    // the last pixel is read (its weight is 0).
    [[maybe_unused]] const int inside = static_cast<int>(
        std::lower_bound(tapsX.first.begin() + x1, tapsX.first.begin() + x2, lastX) -
        tapsX.first.begin());
    int dx = x1;
#if defined(FATHOMDRIFT_PRESENTER_X86)
    if (vectorLevel() >= 2)
        dx += filterByAvx2(in, out, x1, inside, lastX, tapsX.first.data(), tapsX.masks.data(),
                           tapsX.lanes.data());
    if (vectorLevel() >= 1)
        dx += filterBySsse3(in, out + (dx - x1), dx, inside, lastX, tapsX.first.data(),
                            tapsX.masks.data(), tapsX.lanes.data());
#endif
#if defined(__SSE2__)
    // Four window pixels at a time, two to a register, each channel in 16
    // bits: p * (256 - w) + q * w stays below 65536.
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const Uint16* lanes = tapsX.lanes.data();
    auto two = [&](int d) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + tapsX.first[d]));
        const __m128i b =
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + tapsX.first[d + 1]));
        const __m128i pq = _mm_unpacklo_epi32(a, b);
        const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + 4 * d));
        const __m128i w0 = _mm_sub_epi16(full, w1);
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(pq, zero), w0),
                                          _mm_mullo_epi16(_mm_unpackhi_epi8(pq, zero), w1));
        return _mm_srli_epi16(sum, 8);
    };
    for (; dx + 4 <= inside; dx += 4) {
        const __m128i four = _mm_packus_epi16(two(dx), two(dx + 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + dx - x1), _mm_and_si128(four, colour));
    }
#endif
    for (; dx < x2; ++dx) {
        const int sx = tapsX.first[dx];
        out[dx - x1] = mix(in[sx], in[std::min(sx + 1, lastX)], tapsX.weight[dx]);
    }
}

void ScaleKernels::mixRows(const Uint32* top, const Uint32* bottom, Uint32* out, int width,
                           int weight) {
    int i = 0;
#if defined(FATHOMDRIFT_PRESENTER_X86)
    if (vectorLevel() >= 2)
        i = mixByAvx2(top, bottom, out, width, weight);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i w1 = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i w0 = _mm_set1_epi16(static_cast<short>(256 - weight));
    auto two = [&](__m128i t, __m128i b) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(t, w0), _mm_mullo_epi16(b, w1)), 8);
    };
    for (; i + 4 <= width; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i lo = two(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
        const __m128i hi = two(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < width; ++i)
        out[i] = mix(top[i], bottom[i], weight);
}
