#include "Presenter.h"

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

#include "WindowSystem.h"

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

inline Uint32* rowOf(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}

SDL_Surface* blankLike(const SDL_Surface* like, int w, int h) {
    const SDL_PixelFormat* f = like->format;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, f->Rmask, f->Gmask, f->Bmask, 0);
}

// Surfaces the window system holds must be locked while their pixels are
// touched; the lock lasts for one scope.
class Locked {
  public:
    explicit Locked(SDL_Surface* s) : surface(s) {
        if (SDL_MUSTLOCK(surface))
            ok = SDL_LockSurface(surface) >= 0;
    }
    ~Locked() {
        if (SDL_MUSTLOCK(surface) && ok)
            SDL_UnlockSurface(surface);
    }
    bool ok = true;

  private:
    SDL_Surface* surface;
};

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

Presenter::Presenter(int w, int h) : fieldWidth(w), fieldHeight(h) {}

Presenter::~Presenter() {
    if (ownField)
        SDL_FreeSurface(ownField);
}

void Presenter::attach(SDL_Surface* f, SDL_Surface* w) {
    if (ownField)
        SDL_FreeSurface(ownField);
    ownField = nullptr;
    attached = true;
    field = f;
    target = w;
    layout();
}

bool Presenter::open(int w, int h, bool full) {
    // The window's pixels go with its mode: a playfield drawn straight into
    // the window is kept aside first.
    SDL_Surface* kept = nullptr;
    if (field && isDirect()) {
        kept = blankLike(field, fieldWidth, fieldHeight);
        if (kept)
            SDL_BlitSurface(field, nullptr, kept, nullptr);
    }
    SDL_Surface* video = SDL_SetVideoMode(w, h, 32, full ? SDL_FULLSCREEN : SDL_RESIZABLE);
    if (!video) {
        if (kept) {
            if (ownField)
                SDL_FreeSurface(ownField);
            ownField = kept;
            field = kept;
        }
        return false;
    }
    attached = false;
    target = video;
    fullscreen = full;
    if (w == fieldWidth && h == fieldHeight && video->w == w && video->h == h) {
        if (SDL_Surface* from = kept ? kept : ownField)
            SDL_BlitSurface(from, nullptr, video, nullptr);
        if (kept)
            SDL_FreeSurface(kept);
        if (ownField)
            SDL_FreeSurface(ownField);
        ownField = nullptr;
        field = video;
    } else {
        if (kept) {
            if (ownField)
                SDL_FreeSurface(ownField);
            ownField = kept;
        }
        if (!ownField) {
            ownField = blankLike(video, fieldWidth, fieldHeight);
            if (!ownField)
                return false;
            SDL_FillRect(ownField, nullptr, 0);
        }
        field = ownField;
    }
    layout();
    return true;
}

void Presenter::makeTaps(Taps& taps, int source, int scaled) {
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

void Presenter::layout() {
    const int ww = target ? target->w : fieldWidth;
    const int wh = target ? target->h : fieldHeight;
    const double scale =
        std::min(static_cast<double>(ww) / fieldWidth, static_cast<double>(wh) / fieldHeight);
    int aw = std::clamp(static_cast<int>(std::lround(fieldWidth * scale)), 1, std::max(ww, 1));
    int ah = std::clamp(static_cast<int>(std::lround(fieldHeight * scale)), 1, std::max(wh, 1));
    placed = {static_cast<Sint16>((ww - aw) / 2), static_cast<Sint16>((wh - ah) / 2),
              static_cast<Uint16>(aw), static_cast<Uint16>(ah)};
    wholeScale = 0;
    if (aw % fieldWidth == 0 && ah % fieldHeight == 0 && aw / fieldWidth == ah / fieldHeight)
        wholeScale = aw / fieldWidth;
    if (wholeScale == 0) {
        makeTaps(tapsX, fieldWidth, aw);
        makeTaps(tapsY, fieldHeight, ah);
    } else {
        tapsX = {};
        tapsY = {};
    }
}

SDL_Rect Presenter::windowRectOf(const SDL_Rect& r) const {
    SDL_Rect none{0, 0, 0, 0};
    const int x1 = std::max<int>(r.x, 0), y1 = std::max<int>(r.y, 0);
    const int x2 = std::min<int>(r.x + r.w, fieldWidth), y2 = std::min<int>(r.y + r.h, fieldHeight);
    if (x2 <= x1 || y2 <= y1 || !field || !target)
        return none;
    if (wholeScale) {
        const int k = wholeScale;
        return {static_cast<Sint16>(placed.x + x1 * k), static_cast<Sint16>(placed.y + y1 * k),
                static_cast<Uint16>((x2 - x1) * k), static_cast<Uint16>((y2 - y1) * k)};
    }
    // Every window pixel whose first or second tap is inside the rectangle.
    auto span = [](const Taps& taps, int a, int b, int& from, int& to) {
        from = static_cast<int>(std::lower_bound(taps.first.begin(), taps.first.end(), a - 1) -
                                taps.first.begin());
        to = static_cast<int>(std::upper_bound(taps.first.begin(), taps.first.end(), b - 1) -
                              taps.first.begin());
    };
    int dx1, dx2, dy1, dy2;
    span(tapsX, x1, x2, dx1, dx2);
    span(tapsY, y1, y2, dy1, dy2);
    if (dx2 <= dx1 || dy2 <= dy1)
        return none;
    return {static_cast<Sint16>(placed.x + dx1), static_cast<Sint16>(placed.y + dy1),
            static_cast<Uint16>(dx2 - dx1), static_cast<Uint16>(dy2 - dy1)};
}

void Presenter::scaleInto(const SDL_Rect& r) {
    const int x1 = r.x - placed.x, y1 = r.y - placed.y;
    const int x2 = x1 + r.w, y2 = y1 + r.h;
    if (wholeScale) {
        const int k = wholeScale;
        for (int dy = y1; dy < y2; ++dy) {
            Uint32* out = rowOf(target, placed.y + dy) + placed.x;
            if (dy > y1 && dy % k != 0) {
                // The same playfield row as the window row above.
                const Uint32* above = rowOf(target, placed.y + dy - 1) + placed.x;
                std::memcpy(out + x1, above + x1, static_cast<size_t>(x2 - x1) * 4);
                continue;
            }
            repeatRow(rowOf(field, dy / k), out, x1, x2, k);
        }
        return;
    }
    // Separable: window row by window row, the two playfield rows it reads
    // are filtered across (each once, as the rows go down: two rows held,
    // so they stay in the cache), then mixed.
    const int lastY = fieldHeight - 1;
    const int width = x2 - x1;
    across.resize(static_cast<size_t>(width) * 2);
    Uint32* held[2] = {across.data(), across.data() + width};
    int heldRow[2] = {-1, -1};
    auto rowAcross = [&](int sy) -> const Uint32* {
        if (heldRow[0] == sy)
            return held[0];
        if (heldRow[1] == sy)
            return held[1];
        // The row not needed next is replaced: the one above.
        const int slot = heldRow[0] < heldRow[1] ? 0 : 1;
        filterAcross(rowOf(field, sy), held[slot], x1, x2);
        heldRow[slot] = sy;
        return held[slot];
    };
    for (int dy = y1; dy < y2; ++dy) {
        const int sy = tapsY.first[dy];
        const int fy = tapsY.weight[dy];
        Uint32* out = rowOf(target, placed.y + dy) + placed.x + x1;
        const Uint32* top = rowAcross(sy);
        if (fy == 0) {
            std::memcpy(out, top, static_cast<size_t>(width) * 4);
            continue;
        }
        const Uint32* bottom = rowAcross(std::min(sy + 1, lastY));
        // Both held: the top may have been the one replaced.
        top = rowAcross(sy);
        mixRows(top, bottom, out, width, fy);
    }
}

void Presenter::repeatRow(const Uint32* in, Uint32* out, int x1, int x2, int k) {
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

void Presenter::filterAcross(const Uint32* in, Uint32* out, int x1, int x2) const {
    const int lastX = fieldWidth - 1;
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

void Presenter::mixRows(const Uint32* top, const Uint32* bottom, Uint32* out, int width,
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

void Presenter::present(int count, const SDL_Rect* rects) {
    if (!field || !target)
        return;
    pushed.clear();
    if (isDirect()) {
        pushed.assign(rects, rects + count);
    } else {
        Locked lock(target);
        if (!lock.ok)
            return;
        // The rectangles of a pass overlap a lot (the terrain bands, each
        // item's area): each pixel is scaled once, from their exact union.
        unite(count, rects);
        for (const SDL_Rect& piece : pieces) {
            SDL_Rect r = windowRectOf(piece);
            if (r.w == 0 || r.h == 0)
                continue;
            scaleInto(r);
            pushed.push_back(r);
        }
    }
    push(static_cast<int>(pushed.size()), pushed.data());
}

void Presenter::unite(int count, const SDL_Rect* rects) {
    pieces.clear();
    edges.clear();
    for (int i = 0; i < count; ++i) {
        if (rects[i].w == 0 || rects[i].h == 0)
            continue;
        edges.push_back(rects[i].y);
        edges.push_back(rects[i].y + rects[i].h);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // Band by band, the merged spans of the rectangles crossing it; a band
    // with the same spans as the one above extends its pieces.
    size_t previousFrom = 0, previousTo = 0;
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        const int y1 = edges[e], y2 = edges[e + 1];
        spans.clear();
        for (int i = 0; i < count; ++i)
            if (rects[i].w && rects[i].y <= y1 && rects[i].y + rects[i].h >= y2)
                spans.emplace_back(rects[i].x, rects[i].x + rects[i].w);
        std::sort(spans.begin(), spans.end());
        size_t merged = 0;
        for (const auto& span : spans) {
            if (merged && span.first <= spans[merged - 1].second)
                spans[merged - 1].second = std::max(spans[merged - 1].second, span.second);
            else
                spans[merged++] = span;
        }
        spans.resize(merged);
        bool same = previousTo - previousFrom == merged && merged > 0;
        for (size_t k = 0; same && k < merged; ++k) {
            const SDL_Rect& above = pieces[previousFrom + k];
            same = above.x == spans[k].first && above.x + above.w == spans[k].second &&
                   above.y + above.h == y1;
        }
        if (same) {
            for (size_t k = 0; k < merged; ++k)
                pieces[previousFrom + k].h = static_cast<Uint16>(y2 - pieces[previousFrom + k].y);
            continue;
        }
        previousFrom = pieces.size();
        for (const auto& span : spans)
            pieces.push_back({static_cast<Sint16>(span.first), static_cast<Sint16>(y1),
                              static_cast<Uint16>(span.second - span.first),
                              static_cast<Uint16>(y2 - y1)});
        previousTo = pieces.size();
    }
}

void Presenter::presentWhole() {
    if (!field || !target)
        return;
    if (!isDirect()) {
        const int ww = target->w, wh = target->h;
        const int ax2 = placed.x + placed.w, ay2 = placed.y + placed.h;
        SDL_Rect bars[4] = {
            {0, 0, static_cast<Uint16>(ww), static_cast<Uint16>(placed.y)},
            {0, static_cast<Sint16>(ay2), static_cast<Uint16>(ww), static_cast<Uint16>(wh - ay2)},
            {0, placed.y, static_cast<Uint16>(placed.x), placed.h},
            {static_cast<Sint16>(ax2), placed.y, static_cast<Uint16>(ww - ax2), placed.h},
        };
        const Uint32 bar = SDL_MapRGB(target->format, (barColour >> 16) & 0xFF,
                                      (barColour >> 8) & 0xFF, barColour & 0xFF);
        for (SDL_Rect& b : bars)
            if (b.w && b.h)
                SDL_FillRect(target, &b, bar);
        Locked lock(target);
        if (!lock.ok)
            return;
        scaleInto(placed);
    }
    pushed.assign(1, {0, 0, static_cast<Uint16>(target->w), static_cast<Uint16>(target->h)});
    push(1, pushed.data());
}

void Presenter::push(int count, SDL_Rect* rects) {
    // Only the video surface reaches the screen; an attached one is a copy.
    if (!attached && target == SDL_GetVideoSurface() &&
        !WindowSystem::pushRects(target, count, rects) && count > 0)
        SDL_UpdateRects(target, count, rects);
}

void Presenter::toPlayfield(int& x, int& y) const {
    if (!field || !target || isDirect())
        return;
    x = std::clamp(
        static_cast<int>(std::floor((x - placed.x) * static_cast<double>(fieldWidth) / placed.w)),
        0, fieldWidth - 1);
    y = std::clamp(
        static_cast<int>(std::floor((y - placed.y) * static_cast<double>(fieldHeight) / placed.h)),
        0, fieldHeight - 1);
}
