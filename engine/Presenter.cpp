/*
 * Fits a fixed-size playfield into a window of another size and pushes the changed parts to the
 * screen. open() or attach() settles the two surfaces and calls layout(), which works out the
 * placement and either a whole-number scale or filter taps; the drawing and mapping methods depend
 * on these. present() reduces the changed rectangles to separate pieces, turns each into a window
 * rectangle, scales it and pushes the results. When playfield and window are one surface, scaling
 * is skipped and rectangles go straight to the push.
 */
#include "Presenter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ScaleKernels.h"
#include "WindowSystem.h"

namespace {

inline Uint32* rowOf(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
}

// The same depth and channel masks as the model let scaled rows go between the surfaces as plain
// 32-bit words. The caller owns the result, which is null when SDL cannot create it.
SDL_Surface* blankLike(const SDL_Surface* like, int w, int h) {
    const SDL_PixelFormat* f = like->format;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, f->Rmask, f->Gmask, f->Bmask, 0);
}

// Surfaces the window system holds must be locked while their pixels are
// touched; the lock lasts for one scope.
class Locked {
  public:
    // On a surface that needs no lock, ok simply stays true. Callers test ok before they touch
    // pixels.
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

} // namespace

Presenter::Presenter(int w, int h) : fieldWidth(w), fieldHeight(h) {}

// Only ownField is freed: field and target may be the video surface, which belongs to SDL, or
// surfaces that attach() left with the caller.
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
    // The test on field matters: isDirect() is also true while both pointers are null, as before
    // the first open().
    if (field && isDirect()) {
        kept = blankLike(field, fieldWidth, fieldHeight);
        if (kept)
            SDL_BlitSurface(field, nullptr, kept, nullptr);
    }
    SDL_Surface* video = SDL_SetVideoMode(w, h, 32, full ? SDL_FULLSCREEN : SDL_RESIZABLE);
    if (!video) {
        // With no new mode, the copy becomes the playfield, so its pixels outlive the failed call
        // and a later open() finds them in ownField.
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
    // Direct drawing needs both the requested size and the size SDL really gave to match the
    // playfield; otherwise the game would draw into a surface of the wrong size.
    if (w == fieldWidth && h == fieldHeight && video->w == w && video->h == h) {
        // The old pixels must reach the new window before either source is freed below. On a first
        // open there is neither, and nothing is copied.
        if (SDL_Surface* from = kept ? kept : ownField)
            SDL_BlitSurface(from, nullptr, video, nullptr);
        if (kept)
            SDL_FreeSurface(kept);
        if (ownField)
            SDL_FreeSurface(ownField);
        ownField = nullptr;
        field = video;
    } else {
        // A fresh copy replaces ownField. Without one, an existing ownField carries on untouched,
        // so going from one scaled size to another copies no pixels.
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

// Must run after every change of field or target, as placed, wholeScale and the taps all derive
// from their sizes. The smaller ratio wins: a 640 x 480 playfield in a 1000 x 600 window has
// ratios 1.5625 and 1.25, so it becomes 800 x 600 at x 100, y 0.
void Presenter::layout() {
    const int ww = target ? target->w : fieldWidth;
    const int wh = target ? target->h : fieldHeight;
    const double scale =
        std::min(static_cast<double>(ww) / fieldWidth, static_cast<double>(wh) / fieldHeight);
    // At least one pixel a side, since toPlayfield() divides by the placed size and the taps are
    // built from it.
    int aw = std::clamp(static_cast<int>(std::lround(fieldWidth * scale)), 1, std::max(ww, 1));
    int ah = std::clamp(static_cast<int>(std::lround(fieldHeight * scale)), 1, std::max(wh, 1));
    placed = {static_cast<Sint16>((ww - aw) / 2), static_cast<Sint16>((wh - ah) / 2),
              static_cast<Uint16>(aw), static_cast<Uint16>(ah)};
    wholeScale = 0;
    // Both sides must be the same whole multiple. 640 x 480 in 1280 x 1000 gives 1280 x 960, scale
    // 2; in 1000 x 600 it gives 800 x 600 and the filter. A match is at least 1, which leaves 0
    // free to mean the filter.
    if (aw % fieldWidth == 0 && ah % fieldHeight == 0 && aw / fieldWidth == ah / fieldHeight)
        wholeScale = aw / fieldWidth;
    if (wholeScale == 0) {
        ScaleKernels::makeTaps(tapsX, fieldWidth, aw);
        ScaleKernels::makeTaps(tapsY, fieldHeight, ah);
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
    auto span = [](const ScaleKernels::Taps& taps, int a, int b, int& from, int& to) {
        // First taps never decrease along a row, so binary search works. The search starts at a -
        // 1 because a pixel's second tap is one past its first. With 4 columns scaled to 6 the
        // first taps are 0, 0, 1, 1, 2, 3; a change in column 1 alone gives window columns 0 to 3.
        from = static_cast<int>(std::lower_bound(taps.first.begin(), taps.first.end(), a - 1) -
                                taps.first.begin());
        to = static_cast<int>(std::upper_bound(taps.first.begin(), taps.first.end(), b - 1) -
                              taps.first.begin());
    };
    int dx1, dx2, dy1, dy2;
    span(tapsX, x1, x2, dx1, dx2);
    span(tapsY, y1, y2, dy1, dy2);
    // When shrinking, a change can fall between the taps: 8 columns scaled to 2 have first taps 1
    // and 5, so column 3 reaches no window pixel.
    if (dx2 <= dx1 || dy2 <= dy1)
        return none;
    return {static_cast<Sint16>(placed.x + dx1), static_cast<Sint16>(placed.y + dy1),
            static_cast<Uint16>(dx2 - dx1), static_cast<Uint16>(dy2 - dy1)};
}

// Works in coordinates relative to placed, which are also the indices into the taps, so r must lie
// inside placed.
void Presenter::scaleInto(const SDL_Rect& r) {
    const int x1 = r.x - placed.x, y1 = r.y - placed.y;
    const int x2 = x1 + r.w, y2 = y1 + r.h;
    if (wholeScale) {
        const int k = wholeScale;
        for (int dy = y1; dy < y2; ++dy) {
            Uint32* out = rowOf(target, placed.y + dy) + placed.x;
            // The rectangle's first row is always built, even in mid-group, because the row above
            // it was not written by this call. At k = 3, rows 4 to 7 are built, copied, built,
            // copied.
            if (dy > y1 && dy % k != 0) {
                // The same playfield row as the window row above.
                const Uint32* above = rowOf(target, placed.y + dy - 1) + placed.x;
                std::memcpy(out + x1, above + x1, static_cast<size_t>(x2 - x1) * 4);
                continue;
            }
            ScaleKernels::repeatRow(rowOf(field, dy / k), out, x1, x2, k);
        }
        return;
    }
    // Separable: window row by window row, the two playfield rows it reads
    // are filtered across (each once, as the rows go down: two rows held,
    // so they stay in the cache), then mixed.
    const int lastY = fieldHeight - 1;
    const int width = x2 - x1;
    across.resize(static_cast<size_t>(width) * 2);
    // Taken after the resize, which may move the buffer. The -1 below matches no playfield row, so
    // both slots start out empty.
    Uint32* held[2] = {across.data(), across.data() + width};
    int heldRow[2] = {-1, -1};
    auto rowAcross = [&](int sy) -> const Uint32* {
        if (heldRow[0] == sy)
            return held[0];
        if (heldRow[1] == sy)
            return held[1];
        // The row not needed next is replaced: the one above.
        const int slot = heldRow[0] < heldRow[1] ? 0 : 1;
        ScaleKernels::filterAcross(tapsX, fieldWidth, rowOf(field, sy), held[slot], x1, x2);
        heldRow[slot] = sy;
        return held[slot];
    };
    for (int dy = y1; dy < y2; ++dy) {
        const int sy = tapsY.first[dy];
        const int fy = tapsY.weight[dy];
        Uint32* out = rowOf(target, placed.y + dy) + placed.x + x1;
        const Uint32* top = rowAcross(sy);
        // A zero weight needs only the top row, which saves filtering a second one. The last
        // playfield row always comes this way, as makeTaps() gives it weight 0.
        if (fy == 0) {
            std::memcpy(out, top, static_cast<size_t>(width) * 4);
            continue;
        }
        const Uint32* bottom = rowAcross(std::min(sy + 1, lastY));
        // Both held: the top may have been the one replaced.
        top = rowAcross(sy);
        ScaleKernels::mixRows(top, bottom, out, width, fy);
    }
}

void Presenter::present(int count, const SDL_Rect* rects) {
    if (!field || !target)
        return;
    pushed.clear();
    if (isDirect()) {
        pushed.assign(rects, rects + count);
    } else {
        // Released at the end of this block, before push(), because SDL must not update the screen
        // from a locked surface.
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
            // Window rectangles of neighbouring pieces can still overlap by the filter's reach.
            // That is harmless: scaling reads only the playfield, so a pixel done twice gets the
            // same value.
            pushed.push_back(r);
        }
    }
    push(static_cast<int>(pushed.size()), pushed.data());
}

// Every top and bottom edge cuts the plane into horizontal bands. Two 10 x 10 rectangles at (0, 0)
// and (5, 5) give edges 0, 5, 10, 15 and three pieces: x 0 to 10, 0 to 15 and 5 to 15, each 5
// high.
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
    // Without duplicates each band has a height above zero.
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
        // Merges in place: merged never passes the span being read, so no unread span is
        // overwritten. Spans that only touch are joined too.
        for (const auto& span : spans) {
            if (merged && span.first <= spans[merged - 1].second)
                spans[merged - 1].second = std::max(spans[merged - 1].second, span.second);
            else
                spans[merged++] = span;
        }
        spans.resize(merged);
        // An empty band fails this test and leaves an empty previous range, so pieces never
        // stretch across a gap.
        bool same = previousTo - previousFrom == merged && merged > 0;
        for (size_t k = 0; same && k < merged; ++k) {
            const SDL_Rect& above = pieces[previousFrom + k];
            same = above.x == spans[k].first && above.x + above.w == spans[k].second &&
                   above.y + above.h == y1;
        }
        // The previous range stays as it is, so the next band can extend the same pieces again.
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
        // Top and bottom bars take the full width; the side bars are only as high as the
        // playfield, so no corner is painted twice. Bars of no width or height are skipped below.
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
        // Locked only after the fills, as SDL's own drawing calls must not run on a locked
        // surface.
        Locked lock(target);
        if (!lock.ok)
            return;
        scaleInto(placed);
    }
    pushed.assign(1, {0, 0, static_cast<Uint16>(target->w), static_cast<Uint16>(target->h)});
    push(1, pushed.data());
}

// WindowSystem gets the first try, even with a count of 0; SDL_UpdateRects is the fallback when it
// returns false and there is something to show.
void Presenter::push(int count, SDL_Rect* rects) {
    // Only the video surface reaches the screen; an attached one is a copy.
    if (!attached && target == SDL_GetVideoSurface() &&
        !WindowSystem::pushRects(target, count, rects) && count > 0)
        SDL_UpdateRects(target, count, rects);
}

// Leaves the position alone when drawing is direct. With 640 columns placed at x 100 and 800 wide,
// window x 500 becomes 320, while x 50, on the left bar, comes to -40 and is clamped to 0.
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
