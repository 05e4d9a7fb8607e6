/*
 * Gathers clipped rectangles and later copies their union from the background to the screen. add
 * stores the rectangles in pending; copy slices them into horizontal bands, has gatherBand merge
 * each band's columns, and holds the resulting pieces open while continuesOpenPieces finds the
 * next band alike. A piece is copied only once its shape ends, and pending is emptied last.
 */
#include "EraseBatch.h"

#include <algorithm>
#include <cstring>

namespace {

// Between two surfaces of one plain layout SDL copies the bytes row by row;
// so does memcpy, faster.
bool plainLayouts(const SDL_Surface* background, const SDL_Surface* screen) {
    const SDL_PixelFormat* bf = background->format;
    const SDL_PixelFormat* sf = screen->format;
    // Equal masks mean no pixel needs converting; a colour key or source alpha would make the blit
    // skip or blend pixels, which memcpy cannot do.
    return bf->BytesPerPixel == 4 && sf->BytesPerPixel == 4 && bf->Rmask == sf->Rmask &&
           bf->Gmask == sf->Gmask && bf->Bmask == sf->Bmask && bf->Amask == 0 && sf->Amask == 0 &&
           !(background->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCEL | SDL_HWSURFACE)) &&
           !(screen->flags & SDL_HWSURFACE) && !background->locked && !screen->locked &&
           background->pixels && screen->pixels;
}

// The pieces lie inside both surfaces.
void copyPiece(SDL_Surface* background, SDL_Surface* screen, SDL_Rect piece, bool plain) {
    if (!plain) {
        // SDL writes the clipped result into the destination rectangle, so it gets its own copy.
        SDL_Rect destination = piece;
        SDL_BlitSurface(background, &piece, screen, &destination);
        return;
    }
    for (int y = piece.y; y < piece.y + piece.h; ++y)
        std::memcpy(static_cast<Uint8*>(screen->pixels) + y * screen->pitch + piece.x * 4,
                    static_cast<const Uint8*>(background->pixels) + y * background->pitch +
                        piece.x * 4,
                    static_cast<size_t>(piece.w) * 4);
}

} // namespace

void EraseBatch::add(const SDL_Surface* screen, const SDL_Surface* background, int x, int y, int w,
                     int h) {
    // Narrowed as the blit's SDL_Rect would narrow them.
    SDL_Rect r = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                  static_cast<Uint16>(h)};
    const SDL_Rect& clip = screen->clip_rect;
    int x1 = std::max({static_cast<int>(r.x), 0, static_cast<int>(clip.x)});
    int y1 = std::max({static_cast<int>(r.y), 0, static_cast<int>(clip.y)});
    // The sums are made in int, so they cannot wrap at 16 bits. With x = -5, w = 20 and a wide
    // clip from 0, x1 is 0 and x2 is 15.
    int x2 = std::min({r.x + r.w, background->w, clip.x + clip.w});
    int y2 = std::min({r.y + r.h, background->h, clip.y + clip.h});
    if (x2 > x1 && y2 > y1)
        pending.push_back({static_cast<Sint16>(x1), static_cast<Sint16>(y1),
                           static_cast<Uint16>(x2 - x1), static_cast<Uint16>(y2 - y1)});
}

// The plane is cut into bands between the rectangles' top and bottom edges,
// each band's covered columns are merged into spans, and a span that
// continues the same span of the band above grows instead of starting a new
// copy.
void EraseBatch::copy(SDL_Surface* background, SDL_Surface* screen) {
    edges.clear();
    for (const SDL_Rect& r : pending) {
        edges.push_back(r.y);
        edges.push_back(r.y + r.h);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    // gatherBand compares a rectangle with the last span only, which needs ascending x.
    std::sort(pending.begin(), pending.end(),
              [](const SDL_Rect& a, const SDL_Rect& b) { return a.x < b.x; });

    const bool plain = plainLayouts(background, screen);
    openPieces.clear();
    // For 10 by 10 rectangles at (0,0) and (5,5) the edges are 0, 5, 10, 15, and the bands cover
    // columns 0-10, 0-15 and 5-15: 175 pixels instead of 200.
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        const int top = edges[e];
        const int bottom = edges[e + 1];
        gatherBand(top, bottom);
        if (continuesOpenPieces(top)) {
            for (SDL_Rect& piece : openPieces)
                piece.h = static_cast<Uint16>(piece.h + (bottom - top));
            continue;
        }
        // The shape changed, so the open pieces are complete. A gap between rectangles gives no
        // spans and leaves nothing open.
        for (const SDL_Rect& piece : openPieces)
            copyPiece(background, screen, piece, plain);
        openPieces.swap(bandSpans);
    }
    // The last band's pieces have no successor to close them.
    for (const SDL_Rect& piece : openPieces)
        copyPiece(background, screen, piece, plain);
    pending.clear();
}

void EraseBatch::gatherBand(int top, int bottom) {
    bandSpans.clear();
    for (const SDL_Rect& r : pending) {
        // Every top and bottom is an edge, so a rectangle covers a band's full height or none of
        // it.
        if (r.y > top || r.y + r.h < bottom)
            continue;
        // Touching spans merge too; the max keeps a rectangle lying within the span from
        // shortening it.
        if (!bandSpans.empty() && r.x <= bandSpans.back().x + bandSpans.back().w)
            bandSpans.back().w = static_cast<Uint16>(
                std::max(bandSpans.back().x + bandSpans.back().w, r.x + r.w) - bandSpans.back().x);
        else
            bandSpans.push_back(
                {r.x, static_cast<Sint16>(top), r.w, static_cast<Uint16>(bottom - top)});
    }
}

bool EraseBatch::continuesOpenPieces(int top) const {
    if (bandSpans.size() != openPieces.size())
        return false;
    // Both lists run in x order, so comparing equal indexes is enough.
    for (size_t i = 0; i < bandSpans.size(); ++i)
        if (bandSpans[i].x != openPieces[i].x || bandSpans[i].w != openPieces[i].w ||
            openPieces[i].y + openPieces[i].h != top)
            return false;
    return true;
}
