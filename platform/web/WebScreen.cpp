/*
 * Owns the game's screen surface and an RGBA copy of it for the page. open makes both buffers and
 * wraps the first in a surface, and update clips each changed rectangle, converts its pixels and
 * hands that area to fd_screen_show. Until open has run, update does nothing.
 */
#include "WebScreen.h"

#include <emscripten.h>

#include <algorithm>

#include "WebVideo.h"

extern "C" {
// In the page's JavaScript (fathomdrift.js).
void fd_screen_open(int width, int height);
void fd_screen_show(const Uint8* rgba, int width, int height, int x, int y, int w, int h);
}

SDL_Surface* WebScreen::screen = nullptr;
std::vector<Uint32> WebScreen::pixels;
std::vector<Uint8> WebScreen::rgba;

SDL_Surface* WebScreen::open(int width, int height) {
    if (screen && screen->w == width && screen->h == height)
        return screen;
    // The old surface goes first, because it was made over the memory of pixels, which assign may
    // move.
    if (screen)
        WebVideo::freeSurface(screen);
    pixels.assign(static_cast<size_t>(width) * height, 0);
    // Alpha is set to 255 once here; update writes only the other three bytes.
    rgba.assign(static_cast<size_t>(width) * height * 4, 255);
    screen = WebVideo::createSurfaceFrom(pixels.data(), width, height, width * 4, 0x00FF0000u,
                                         0x0000FF00u, 0x000000FFu, 0);
    fd_screen_open(width, height);
    return screen;
}

void WebScreen::update(int count, const SDL_Rect* rects) {
    if (!screen)
        return;
    const int w = screen->w, h = screen->h;
    for (int i = 0; i < count; ++i) {
        // A rectangle at x -10 of width 30 becomes columns 0 to 19.
        const int x1 = std::max<int>(rects[i].x, 0), y1 = std::max<int>(rects[i].y, 0);
        const int x2 = std::min<int>(rects[i].x + rects[i].w, w);
        const int y2 = std::min<int>(rects[i].y + rects[i].h, h);
        if (x2 <= x1 || y2 <= y1)
            continue;
        for (int y = y1; y < y2; ++y) {
            const Uint32* from = &pixels[static_cast<size_t>(y) * w + x1];
            Uint8* to = &rgba[(static_cast<size_t>(y) * w + x1) * 4];
            for (int x = x1; x < x2; ++x, ++from, to += 4) {
                to[0] = static_cast<Uint8>(*from >> 16);
                to[1] = static_cast<Uint8>(*from >> 8);
                to[2] = static_cast<Uint8>(*from);
            }
        }
        fd_screen_show(rgba.data(), w, h, x1, y1, x2 - x1, y2 - y1);
    }
}
