#include "EraseBatch.h"

#include <algorithm>
#include <cstring>

#include "ChangedRegion.h"

namespace {

// Between two surfaces of one plain layout SDL copies the bytes row by row;
// so does memcpy, faster.
bool plainLayouts(const SDL_Surface* background, const SDL_Surface* screen) {
    const SDL_PixelFormat* bf = background->format;
    const SDL_PixelFormat* sf = screen->format;
    return bf->BytesPerPixel == 4 && sf->BytesPerPixel == 4 && bf->Rmask == sf->Rmask &&
           bf->Gmask == sf->Gmask && bf->Bmask == sf->Bmask && bf->Amask == 0 && sf->Amask == 0 &&
           !(background->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCEL | SDL_HWSURFACE)) &&
           !(screen->flags & SDL_HWSURFACE) && !background->locked && !screen->locked &&
           background->pixels && screen->pixels;
}

// The pieces lie inside both surfaces.
void copyPiece(SDL_Surface* background, SDL_Surface* screen, SDL_Rect piece, bool plain) {
    if (!plain) {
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
    int x2 = std::min({r.x + r.w, background->w, clip.x + clip.w});
    int y2 = std::min({r.y + r.h, background->h, clip.y + clip.h});
    if (x2 > x1 && y2 > y1)
        pending.push_back({static_cast<Sint16>(x1), static_cast<Sint16>(y1),
                           static_cast<Uint16>(x2 - x1), static_cast<Uint16>(y2 - y1)});
}

void EraseBatch::keepOnly(const ChangedRegion& region) {
    within = region.whole() ? nullptr : &region;
}

void EraseBatch::copy(SDL_Surface* background, SDL_Surface* screen) {
    // The union of the kept rectangles, as disjoint pieces.
    covered.startEmpty();
    for (const SDL_Rect& r : pending)
        covered.add(r);
    covered.build(background->w, background->h);

    const bool plain = plainLayouts(background, screen);
    sortPaintedByRow();
    auto copyOne = [&](const SDL_Rect& piece) {
        if (painted.empty() || !plain)
            copyPiece(background, screen, piece, plain);
        else
            copyPainting(background, screen, piece);
    };
    // Both sets of pieces are disjoint, so their overlaps are too.
    for (const SDL_Rect& piece : covered.pieces()) {
        if (within)
            within->forEachIn(piece, copyOne);
        else
            copyOne(piece);
    }
    pending.clear();
    painted.clear();
    within = nullptr;
}

bool EraseBatch::paint(const SDL_Surface* screen, const SDL_Surface* background, int y, int x1,
                       int x2, Uint32 colour) {
    // Checked as copy will check them; nothing changes them within a walk.
    if (!collecting || !plainLayouts(background, screen) || screen->w != background->w ||
        screen->h != background->h)
        return false;
    if (x2 > x1)
        painted.push_back({y, x1, x2, colour & 0x00FFFFFFu});
    return true;
}

// By row, each row's spans in the order they were given: where two overlap
// (chunks side by side), the later is drawn later and wins. The spans come
// a chunk at a time, each chunk's by row, so they are counted into their
// rows, not compared.
void EraseBatch::sortPaintedByRow() {
    if (painted.empty())
        return;
    int top = painted[0].y, bottom = top;
    bool sorted = true;
    for (size_t i = 1; i < painted.size(); ++i) {
        sorted = sorted && painted[i - 1].y <= painted[i].y;
        top = std::min(top, painted[i].y);
        bottom = std::max(bottom, painted[i].y);
    }
    if (sorted)
        return;
    rowStarts.assign(static_cast<size_t>(bottom - top) + 2, 0);
    for (const Span& s : painted)
        ++rowStarts[static_cast<size_t>(s.y - top) + 1];
    for (size_t i = 1; i < rowStarts.size(); ++i)
        rowStarts[i] += rowStarts[i - 1];
    bySort.resize(painted.size());
    for (const Span& s : painted)
        bySort[rowStarts[static_cast<size_t>(s.y - top)]++] = s;
    painted.swap(bySort);
}

void EraseBatch::copyPainting(SDL_Surface* background, SDL_Surface* screen, const SDL_Rect& piece) {
    auto rowOf = [](SDL_Surface* s, int y) {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    };
    auto copyRun = [&](int y, int from, int to) {
        if (to > from)
            std::memcpy(rowOf(screen, y) + from, rowOf(background, y) + from,
                        static_cast<size_t>(to - from) * 4);
    };
    // Over the row just copied, so the top bytes are the background's.
    auto paintRun = [&](int y, int from, int to, Uint32 colour) {
        Uint32* out = rowOf(screen, y);
        for (int x = from; x < to; ++x)
            out[x] = (out[x] & 0xFF000000u) | colour;
    };
    const int right = piece.x + piece.w;
    auto span = std::lower_bound(painted.begin(), painted.end(), static_cast<int>(piece.y),
                                 [](const Span& a, int y) { return a.y < y; });
    for (int y = piece.y; y < piece.y + piece.h; ++y) {
        while (span != painted.end() && span->y < y)
            ++span;
        // The row is hot in the cache while its spans are painted over it.
        copyRun(y, piece.x, right);
        for (auto s = span; s != painted.end() && s->y == y; ++s)
            paintRun(y, std::max<int>(s->x1, piece.x), std::min(s->x2, right), s->colour);
    }
}
