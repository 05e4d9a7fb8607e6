/*
 * Gathers rectangles to erase and restores them on the screen from the background in one go.
 * Rectangles are clipped and stored as they come in; copy then merges them into disjoint pieces,
 * cut by the region from keepOnly if one is set, and writes each piece. Opaque runs queued through
 * paint are filled over the restored rows in that same pass. Copying ends the batch: rectangles,
 * layers and region are all forgotten.
 */
#include "EraseBatch.h"

#include <algorithm>
#include <cstring>

#include "ChangedRegion.h"
#include "FastBlit.h"

namespace {

// Between two surfaces of one plain layout SDL copies the bytes row by row;
// so does memcpy, faster.
bool plainLayouts(const SDL_Surface* background, const SDL_Surface* screen) {
    const SDL_PixelFormat* bf = background->format;
    const SDL_PixelFormat* sf = screen->format;
    // Raw bytes carry over only if both surfaces place the colours alike, and a colour key or
    // alpha on the background would make a blit skip or mix pixels.
    return bf->BytesPerPixel == 4 && sf->BytesPerPixel == 4 && bf->Rmask == sf->Rmask &&
           bf->Gmask == sf->Gmask && bf->Bmask == sf->Bmask && bf->Amask == 0 && sf->Amask == 0 &&
           !(background->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCEL | SDL_HWSURFACE)) &&
           !(screen->flags & SDL_HWSURFACE) && !background->locked && !screen->locked &&
           background->pixels && screen->pixels;
}

// The pieces lie inside both surfaces.
void copyPiece(SDL_Surface* background, SDL_Surface* screen, SDL_Rect piece, bool plain) {
    if (!plain) {
        // The blit writes the clipped rectangle back into its destination argument, so that one is
        // a separate copy.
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
    // Source and destination share coordinates, so cutting the left or top needs no offset: x =
    // -10 with w = 30 leaves columns 0 to 19.
    int x1 = std::max({static_cast<int>(r.x), 0, static_cast<int>(clip.x)});
    int y1 = std::max({static_cast<int>(r.y), 0, static_cast<int>(clip.y)});
    int x2 = std::min({r.x + r.w, background->w, clip.x + clip.w});
    int y2 = std::min({r.y + r.h, background->h, clip.y + clip.h});
    if (x2 > x1 && y2 > y1)
        pending.push_back({static_cast<Sint16>(x1), static_cast<Sint16>(y1),
                           static_cast<Uint16>(x2 - x1), static_cast<Uint16>(y2 - y1)});
}

void EraseBatch::keepOnly(const ChangedRegion& region) {
    // Only the pointer is kept, so a partial region must stay alive until copy has run.
    within = region.whole() ? nullptr : &region;
}

void EraseBatch::copy(SDL_Surface* background, SDL_Surface* screen) {
    // The union of the kept rectangles, as disjoint pieces.
    covered.startEmpty();
    for (const SDL_Rect& r : pending)
        covered.add(r);
    covered.build(background->w, background->h);

    const bool plain = plainLayouts(background, screen);
    auto copyOne = [&](const SDL_Rect& piece) {
        if (layers.empty() || !plain)
            copyPiece(background, screen, piece, plain);
        else
            copyLayered(background, screen, piece);
    };
    // Both sets of pieces are disjoint, so their overlaps are too.
    for (const SDL_Rect& piece : covered.pieces()) {
        if (within)
            within->forEachIn(piece, copyOne);
        else
            copyOne(piece);
    }
    // The layers point at the caller's runs, which must therefore live until this point.
    pending.clear();
    layers.clear();
    within = nullptr;
}

// Draws nothing yet: copy fills the layer, and only where it overlaps an erased piece. Layers go
// on in the order queued, later ones on top. False means that nothing was queued.
bool EraseBatch::paint(const SDL_Surface* screen, const SDL_Surface* background,
                       const OpaqueRuns& runs, int sx, int sy, int x, int y, int w, int h) {
    // Checked as copy will check them; nothing changes them within a walk.
    if (!collecting || !runs.built() || !plainLayouts(background, screen) ||
        screen->w != background->w || screen->h != background->h)
        return false;
    if (w > 0 && h > 0)
        layers.push_back({&runs, sx, sy, x, y, w, h});
    return true;
}

void EraseBatch::copyLayered(SDL_Surface* background, SDL_Surface* screen, const SDL_Rect& piece) {
    auto rowOf = [](SDL_Surface* s, int y) {
        return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
    };
    const int right = piece.x + piece.w;
    for (int y = piece.y; y < piece.y + piece.h; ++y) {
        Uint32* out = rowOf(screen, y);
        std::memcpy(out + piece.x, rowOf(background, y) + piece.x,
                    static_cast<size_t>(piece.w) * 4);
        // Over the row just copied, while it is hot in the cache.
        for (const Layer& l : layers) {
            if (y < l.y || y >= l.y + l.h)
                continue;
            // The piece's columns of the row, in the source's columns.
            const int from = l.sx + std::max<int>(piece.x, l.x) - l.x;
            const int to = l.sx + std::min(right, l.x + l.w) - l.x;
            // Takes a source column back to the screen. With l.x = 100, l.sx = 8, l.w = 20 and a
            // piece over columns 105 to 111, from is 13, to is 20 and shift is 92, so source
            // column 13 lands on 105.
            const int shift = l.x - l.sx;
            const int r = l.sy + y - l.y;
            for (const OpaqueRuns::Run* run = l.runs->first(r); run != l.runs->last(r); ++run) {
                // Relies on a row's runs being ordered by begin: no later run can reach back
                // before to.
                if (run->begin >= to)
                    break;
                // A run may stick out on either side; one that ends at or before from leaves x1 >=
                // x2 and is skipped.
                const int x1 = std::max(run->begin, from), x2 = std::min(run->end, to);
                if (x1 < x2)
                    fastFillOpaque(out + (x1 + shift), x2 - x1, run->pixel);
            }
        }
    }
}
