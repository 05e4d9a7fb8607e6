#include "ChangedRegion.h"

#include <algorithm>

void ChangedRegion::setWhole() {
    isWhole = true;
    added.clear();
    built.clear();
}

void ChangedRegion::startEmpty() {
    isWhole = false;
    added.clear();
    built.clear();
}

void ChangedRegion::add(int x, int y, int w, int h) {
    if (isWhole || w <= 0 || h <= 0)
        return;
    // Kept in ints until build cuts them to the screen.
    added.push_back({static_cast<Sint16>(std::clamp(x, -32768, 32767)),
                     static_cast<Sint16>(std::clamp(y, -32768, 32767)),
                     static_cast<Uint16>(std::min(w, 65535)),
                     static_cast<Uint16>(std::min(h, 65535))});
}

// The plane is cut into bands between the areas' top and bottom edges; in
// each band the areas' columns are merged into spans, and a span that is
// one of the band above extends its piece. Pieces begin in band order, so
// they go by their top edge.
void ChangedRegion::build(int width, int height) {
    built.clear();
    if (isWhole)
        return;
    // Cut to the screen first, so that nothing outside it makes a band.
    size_t kept = 0;
    for (const SDL_Rect& r : added) {
        const int x1 = std::max<int>(r.x, 0), y1 = std::max<int>(r.y, 0);
        const int x2 = std::min<int>(r.x + r.w, width), y2 = std::min<int>(r.y + r.h, height);
        if (x2 > x1 && y2 > y1)
            added[kept++] = {static_cast<Sint16>(x1), static_cast<Sint16>(y1),
                             static_cast<Uint16>(x2 - x1), static_cast<Uint16>(y2 - y1)};
    }
    added.resize(kept);
    edges.clear();
    for (const SDL_Rect& r : added) {
        edges.push_back(r.y);
        edges.push_back(r.y + r.h);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::sort(added.begin(), added.end(),
              [](const SDL_Rect& a, const SDL_Rect& b) { return a.x < b.x; });
    // The pieces that reach the band's top, by x.
    open.clear();
    for (size_t e = 0; e + 1 < edges.size(); ++e) {
        const int top = edges[e], bottom = edges[e + 1];
        band.clear();
        for (const SDL_Rect& r : added) {
            if (r.y > top || r.y + r.h < bottom)
                continue;
            if (!band.empty() && r.x <= band.back().x + band.back().w)
                band.back().w = static_cast<Uint16>(
                    std::max(band.back().x + band.back().w, r.x + r.w) - band.back().x);
            else
                band.push_back(
                    {r.x, static_cast<Sint16>(top), r.w, static_cast<Uint16>(bottom - top)});
        }
        // A span like an open piece's, right below it, extends that piece;
        // the others begin pieces of their own. Both lists go by x.
        nextOpen.clear();
        size_t o = 0;
        for (const SDL_Rect& span : band) {
            while (o < open.size() && built[open[o]].x < span.x)
                ++o;
            if (o < open.size()) {
                SDL_Rect& p = built[open[o]];
                if (p.x == span.x && p.w == span.w && p.y + p.h == top) {
                    p.h = static_cast<Uint16>(p.h + (bottom - top));
                    nextOpen.push_back(open[o++]);
                    continue;
                }
            }
            nextOpen.push_back(built.size());
            built.push_back(span);
        }
        open.swap(nextOpen);
    }
}
