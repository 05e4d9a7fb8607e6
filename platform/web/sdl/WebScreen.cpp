#include "WebScreen.h"

#include <emscripten.h>

#include <algorithm>

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#include "WebVideo.h"

extern "C" {
// In the page's JavaScript (fathomdrift.js).
void fd_screen_open(int width, int height);
void fd_screen_show(const Uint8* rgba, int width, int height, int x, int y, int w, int h);
}

SDL_Surface* WebScreen::screen = nullptr;
std::vector<Uint32> WebScreen::pixels;
std::vector<Uint32> WebScreen::rgba;
std::vector<int> WebScreen::spanFrom;
std::vector<int> WebScreen::spanTo;
std::vector<int> WebScreen::changedFrom;
std::vector<int> WebScreen::changedTo;

SDL_Surface* WebScreen::open(int width, int height) {
    if (screen && screen->w == width && screen->h == height)
        return screen;
    if (screen)
        WebVideo::freeSurface(screen);
    pixels.assign(static_cast<size_t>(width) * height, 0);
    // A fresh canvas without alpha is opaque black.
    rgba.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    screen = WebVideo::createSurfaceFrom(pixels.data(), width, height, width * 4, 0x00FF0000u,
                                         0x0000FF00u, 0x000000FFu, 0);
    fd_screen_open(width, height);
    return screen;
}

namespace {

Uint32 rgbaOf(Uint32 p) {
    return 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
}

#if defined(__wasm_simd128__)
v128_t rgbaOf(v128_t p) {
    // Bytes B G R x of each pixel become R G B, then alpha 255.
    return wasm_v128_or(wasm_i8x16_swizzle(p, wasm_i8x16_make(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11,
                                                              14, 13, 12, 15)),
                        wasm_i32x4_splat(static_cast<int>(0xFF000000u)));
}
#endif

} // namespace

bool WebScreen::convertRow(const Uint32* from, Uint32* to, int count) {
    int i = 0;
    bool changed = false;
#if defined(__wasm_simd128__)
    v128_t differs = wasm_i32x4_splat(0);
    // Unrolled, the loop runs at about twice the speed in V8.
#pragma clang loop unroll_count(4)
    for (; i + 4 <= count; i += 4) {
        const v128_t out = rgbaOf(wasm_v128_load(from + i));
        differs = wasm_v128_or(differs, wasm_v128_xor(out, wasm_v128_load(to + i)));
        wasm_v128_store(to + i, out);
    }
    changed = wasm_v128_any_true(differs);
#endif
    Uint32 differ = 0;
    for (; i < count; ++i) {
        const Uint32 out = rgbaOf(from[i]);
        differ |= out ^ to[i];
        to[i] = out;
    }
    return changed || differ != 0;
}

void WebScreen::copyRow(const Uint32* from, Uint32* to, int count) {
    int i = 0;
#if defined(__wasm_simd128__)
#pragma clang loop unroll_count(4)
    for (; i + 4 <= count; i += 4)
        wasm_v128_store(to + i, rgbaOf(wasm_v128_load(from + i)));
#endif
    for (; i < count; ++i)
        to[i] = rgbaOf(from[i]);
}

void WebScreen::update(int count, const SDL_Rect* rects) {
    if (!screen)
        return;
    const int w = screen->w, h = screen->h;
    // Each row's changed columns over all the rectangles.
    changedFrom.assign(h, w);
    changedTo.assign(h, 0);
    auto convert = [&](int y, int x1, int x2) {
        const size_t at = static_cast<size_t>(y) * w + x1;
        if (x1 < x2 && convertRow(&pixels[at], &rgba[at], x2 - x1)) {
            changedFrom[y] = std::min(changedFrom[y], x1);
            changedTo[y] = std::max(changedTo[y], x2);
        }
    };
    auto cut = [&](const SDL_Rect& r, int& x1, int& y1, int& x2, int& y2) {
        x1 = std::max<int>(r.x, 0);
        y1 = std::max<int>(r.y, 0);
        x2 = std::min<int>(r.x + r.w, w);
        y2 = std::min<int>(r.y + r.h, h);
    };
    if (disjoint(count, rects)) {
        // The changed parts of a pass: each pixel is in one of them. Once a
        // part differs it goes onto the canvas, so its remaining rows need
        // no comparing.
        for (int i = 0; i < count; ++i) {
            int x1, y1, x2, y2;
            cut(rects[i], x1, y1, x2, y2);
            if (x1 >= x2)
                continue;
            int y = y1;
            while (y < y2 && !convertRow(&pixels[static_cast<size_t>(y) * w + x1],
                                         &rgba[static_cast<size_t>(y) * w + x1], x2 - x1))
                ++y;
            for (int row = y; row < y2; ++row) {
                if (row > y)
                    copyRow(&pixels[static_cast<size_t>(row) * w + x1],
                            &rgba[static_cast<size_t>(row) * w + x1], x2 - x1);
                changedFrom[row] = std::min(changedFrom[row], x1);
                changedTo[row] = std::max(changedTo[row], x2);
            }
        }
    } else {
        // The rectangles overlap a lot (the sea-floor bands, the items over
        // them): each row's span over all of them is converted once.
        spanFrom.assign(h, w);
        spanTo.assign(h, 0);
        for (int i = 0; i < count; ++i) {
            int x1, y1, x2, y2;
            cut(rects[i], x1, y1, x2, y2);
            for (int y = y1; y < y2 && x1 < x2; ++y) {
                spanFrom[y] = std::min(spanFrom[y], x1);
                spanTo[y] = std::max(spanTo[y], x2);
            }
        }
        for (int y = 0; y < h; ++y)
            convert(y, spanFrom[y], spanTo[y]);
    }
    // Runs of changed rows go onto the canvas as one rectangle each.
    const Uint8* bytes = reinterpret_cast<const Uint8*>(rgba.data());
    int first = -1, left = w, right = 0;
    auto show = [&](int end) {
        if (first >= 0)
            fd_screen_show(bytes, w, h, left, first, right - left, end - first);
        first = -1;
        left = w;
        right = 0;
    };
    for (int y = 0; y < h; ++y) {
        if (changedFrom[y] < changedTo[y]) {
            if (first < 0)
                first = y;
            left = std::min(left, changedFrom[y]);
            right = std::max(right, changedTo[y]);
        } else {
            show(y);
        }
    }
    show(h);
}

bool WebScreen::disjoint(int count, const SDL_Rect* rects) {
    // Beyond a few dozen, pairs cost more than converting twice would.
    if (count > 64)
        return false;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j) {
            const SDL_Rect &a = rects[i], &b = rects[j];
            if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
                return false;
        }
    return true;
}
