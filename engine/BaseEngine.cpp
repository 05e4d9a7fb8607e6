#include "BaseEngine.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DisplayableObject.h"
#include "WindowLossWatch.h"

// Last: the window-manager record pulls in Xlib, whose Font type would
// clash with the engine's.
#define Font X11Font
#include <SDL_syswm.h>
#undef Font

namespace {

// One entry more than SDLK_LAST.
constexpr int keyTableSize = 324;

// Truncation toward zero, as every primitive converts coordinates.
inline int toInt(double v) {
    return static_cast<int>(v);
}
inline int rounded(double v) {
    return static_cast<int>(v + 0.5);
}

inline void writePixel(SDL_Surface* s, int x, int y, Uint32 colour) {
    int rowLength = s->pitch / 4;
    if (x >= 0 && x < rowLength && y >= 0 && y < s->h)
        static_cast<Uint32*>(s->pixels)[y * rowLength + x] = colour;
}

// Writes column x from row y1 to row y2 inclusive (nothing when y1 > y2).
inline void writeColumn(SDL_Surface* s, int x, int y1, int y2, Uint32 colour) {
    int rowLength = s->pitch / 4;
    if (x < 0 || x >= rowLength)
        return;
    y1 = std::max(y1, 0);
    y2 = std::min(y2, s->h - 1);
    if (y1 > y2)
        return;
    Uint32* p = static_cast<Uint32*>(s->pixels) + y1 * rowLength + x;
    for (int y = y1; y <= y2; ++y, p += rowLength)
        *p = colour;
}

constexpr double halfPi = 1.5707963267948966;
constexpr double pi = 3.141592653589793;
constexpr double threeHalfPi = 4.71238898038469;
constexpr double twoPi = 6.283185307179586;

// Direction from (fx, fy) to (tx, ty).
double angle(double fx, double fy, double tx, double ty) {
    if (fx == tx)
        return fy > ty ? threeHalfPi : halfPi;
    double a = std::atan((ty - fy) / (tx - fx));
    if (fx > tx)
        a += pi;
    return a;
}

double wrap(double a) {
    return a < 0 ? a + twoPi : a;
}

// The rounded edge rows of n columns from x0 on, from products with the
// inverse span; nonzero when a column lies too near a rounding boundary to
// be sure. On x86-64 it is also built for AVX2, picked when the processor
// has it: the same operations in the same order on wider registers (AVX2
// brings no fused multiply-add), so the same results.
// Marks the vertices that may lie inside the triangle of the vertices at
// p, q and r: all but those that the cross product with some edge puts
// clearly outside, the very test drawPolygon's inside check makes first
// (same operations in the same order), so the others need no more look.
// Returns how many are marked.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
int mayLieInside(const double* xs, const double* ys, int count, int p, int q, int r,
                 unsigned char* marks) {
    const double px = xs[p], py = ys[p], qx = xs[q], qy = ys[q], rx = xs[r], ry = ys[r];
    const double ax1 = qx - px, ay1 = qy - py;
    const double ax2 = rx - qx, ay2 = ry - qy;
    const double ax3 = px - rx, ay3 = py - ry;
    const double n1 = std::fabs(ax1) + std::fabs(ay1);
    const double n2 = std::fabs(ax2) + std::fabs(ay2);
    const double n3 = std::fabs(ax3) + std::fabs(ay3);
    int marked = 0;
    for (int v = 0; v < count; ++v) {
        const double b1x = xs[v] - px, b1y = ys[v] - py;
        const double b2x = xs[v] - qx, b2y = ys[v] - qy;
        const double b3x = xs[v] - rx, b3y = ys[v] - ry;
        const double c1 = ax1 * b1y - ay1 * b1x;
        const double c2 = ax2 * b2y - ay2 * b2x;
        const double c3 = ax3 * b3y - ay3 * b3x;
        const bool out1 = c1 < -(1e-9 * (n1 * (std::fabs(b1x) + std::fabs(b1y))));
        const bool out2 = c2 < -(1e-9 * (n2 * (std::fabs(b2x) + std::fabs(b2y))));
        const bool out3 = c3 < -(1e-9 * (n3 * (std::fabs(b3x) + std::fabs(b3y))));
        const unsigned char mark = !(out1 | out2 | out3);
        marks[v] = mark;
        marked += mark;
    }
    return marked;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
int edgeRowsByProduct(int x0, int n, double left, double rise1, double rise2, double ya1,
                      double ya2, double inverse, int* tops, int* bottoms) {
    constexpr double margin = 1e-7;
    int unsure = 0;
    for (int k = 0; k < n; ++k) {
        const double along = (x0 + k) - left;
        const double e1 = rise1 * along * inverse + ya1;
        const double e2 = rise2 * along * inverse + ya2;
        const double low = std::min(e1, e2) + 0.5;
        const double high = std::max(e1, e2) + 0.5;
        tops[k] = static_cast<int>(low);
        bottoms[k] = static_cast<int>(high);
        unsure |= (static_cast<int>(low - margin) != static_cast<int>(low + margin)) |
                  (static_cast<int>(high - margin) != static_cast<int>(high + margin));
    }
    return unsure;
}

} // namespace

Uint32 (*BaseEngine::tickSource)() = SDL_GetTicks;

void BaseEngine::setTickSource(Uint32 (*source)()) {
    tickSource = source ? source : SDL_GetTicks;
}

BaseEngine::BaseEngine(int maxObjects)
    : updateRectCapacity(maxObjects + 2), updateRects(new SDL_Rect[maxObjects + 2]()),
      clippedRects(new SDL_Rect[maxObjects + 2]()) {}

BaseEngine::~BaseEngine() {
    BaseEngine::destroyObjects();
    delete[] updateRects;
    delete[] clippedRects;
    // Only reached when shutDown was skipped.
    delete[] keyStates;
    // SDL never frees an off-screen surface on its own.
    SDL_FreeSurface(background);
    // The font cache closes its fonts in its own destructor, after this.
}

// ---- Virtual defaults ----

int BaseEngine::gameTime() {
    return currentTime;
}

void BaseEngine::onKeyReleased(int) {}
void BaseEngine::onKeyPressed(int) {}
void BaseEngine::onMouseMoved(int, int) {}
void BaseEngine::onMouseButtonPressed(int, int, int) {}
void BaseEngine::onMouseButtonReleased(int, int, int) {}

int BaseEngine::setUpGame() {
    createObjects();
    prepareBackground();
    return 0;
}

void BaseEngine::cleanUp() {}

void BaseEngine::onFocusChanged(bool, int) {}

int BaseEngine::createObjects() {
    destroyObjects();
    return 0;
}

void BaseEngine::prepareBackground() {
    fillBackground(0xFFFF00);
}

void BaseEngine::gameStep() {
    if (currentTime >= nextStepTime) {
        nextStepTime = currentTime + 10;
        updateObjects(currentTime);
    }
}

void BaseEngine::redrawWholeScreen() {
    copyWholeBackground();
    drawTexts();
    drawObjects();
}

void BaseEngine::redrawChanges() {
    eraseObjects();
    drawTexts();
    drawObjects();
}

void BaseEngine::drawTexts() {}

void BaseEngine::fillBackground(Uint32 colour) {
    flushErases();
    SDL_Rect r = {0, 0, static_cast<Uint16>(width), static_cast<Uint16>(height)};
    SDL_FillRect(background, &r, colour);
}

// ---- Life cycle ----

int BaseEngine::start(const char* caption, int w, int h, const char* fontPath, int fontSize) {
    width = w;
    height = h;
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    std::atexit(SDL_Quit);
    TTF_Init();
    std::atexit(TTF_Quit);
    fonts.openPendingFonts();
    if (fontPath && *fontPath)
        defaultFont = fonts.getFont(fontPath, fontSize);
    screen = SDL_SetVideoMode(width, height, 32, 0);
    SDL_WM_SetCaption(caption, nullptr);
    placeWindow();
    WindowLossWatch::watch();
    if (background)
        SDL_FreeSurface(background);
    background = SDL_CreateRGBSurface(0, width, height, 32, 0, 0, 0, 0);
    if (!screen) {
        std::fprintf(stderr, "Unable to set up video: %s\n", SDL_GetError());
        return 2;
    }
    delete[] keyStates;
    keyStates = new int[keyTableSize]();
    setUpGame();
    return 0;
}

// Moves the window to the desktop's top-left corner, size unchanged; nothing
// happens where the window system gives no information (dummy driver).
void BaseEngine::placeWindow() {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWMInfo(&info) <= 0)
        return;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    // The managed window is the one a window manager positions.
    Window window = info.info.x11.wmwindow ? info.info.x11.wmwindow : info.info.x11.window;
    if (info.info.x11.lock_func)
        info.info.x11.lock_func();
    XMoveWindow(info.info.x11.display, window, 0, 0);
    XFlush(info.info.x11.display);
    if (info.info.x11.unlock_func)
        info.info.x11.unlock_func();
#endif
}

int BaseEngine::run() {
    while (exitCode == -1) {
        if (!runPass())
            return 0;
    }
    return 0;
}

bool BaseEngine::runPass() {
    currentTime = static_cast<int>(tickSource());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN: {
            int key = event.key.keysym.sym;
            if (keyStates && static_cast<unsigned>(key) < keyTableSize)
                keyStates[key] = 1;
            onKeyPressed(key);
            break;
        }
        case SDL_KEYUP: {
            int key = event.key.keysym.sym;
            if (keyStates && static_cast<unsigned>(key) < keyTableSize)
                keyStates[key] = 0;
            onKeyReleased(key);
            break;
        }
        case SDL_MOUSEMOTION:
            mouseX = event.motion.x;
            mouseY = event.motion.y;
            onMouseMoved(mouseX, mouseY);
            break;
        case SDL_MOUSEBUTTONDOWN:
            mouseDownX = event.button.x;
            mouseDownY = event.button.y;
            onMouseButtonPressed(event.button.button, mouseDownX, mouseDownY);
            break;
        case SDL_MOUSEBUTTONUP:
            mouseUpX = event.button.x;
            mouseUpY = event.button.y;
            onMouseButtonReleased(event.button.button, mouseUpX, mouseUpY);
            break;
        case SDL_ACTIVEEVENT:
            onFocusChanged(event.active.gain != 0, event.active.state);
            break;
        case SDL_QUIT:
            return false;
        default:
            break;
        }
    }
    // A window destroyed by another client ends the loop as closing it does.
    if (WindowLossWatch::windowLost())
        return false;
    gameStep();
    render();
    return true;
}

void BaseEngine::shutDown() {
    cleanUp();
    delete[] keyStates;
    keyStates = nullptr;
}

int BaseEngine::keyState(int key) {
    if (!keyStates || static_cast<unsigned>(key) >= keyTableSize)
        return 0;
    return keyStates[key];
}

// ---- Rendering ----

void BaseEngine::lockScreen() {
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) >= 0)
        screenLocked = true;
}

void BaseEngine::unlockScreen() {
    if (SDL_MUSTLOCK(screen))
        SDL_UnlockSurface(screen);
    screenLocked = false;
}

void BaseEngine::render() {
    if (!redrawNeeded)
        return;
    redrawNeeded = false;
    if (!screen)
        return;
    if (wholeRedrawNeeded) {
        wholeRedrawNeeded = false;
        lockScreen();
        if (SDL_MUSTLOCK(screen) && !screenLocked)
            return;
        redrawWholeScreen();
        unlockScreen();
        updateWholeWindow();
        return;
    }
    lockScreen();
    if (SDL_MUSTLOCK(screen) && !screenLocked)
        return;
    redrawChanges();
    unlockScreen();
    storeObjectUpdateRects();
    if (updateRectCount < updateRectCapacity)
        updateWindow(updateRectCount, updateRects);
    else
        updateWholeWindow();
    updateRectCount = 0;
}

// The X server rejects (and kills the program for) update rectangles that
// reach outside the window, so every rectangle is cut to the window first.
void BaseEngine::updateWindow(int count, SDL_Rect* rects) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        int x1 = std::max<int>(rects[i].x, 0);
        int y1 = std::max<int>(rects[i].y, 0);
        int x2 = std::min<int>(rects[i].x + rects[i].w, width);
        int y2 = std::min<int>(rects[i].y + rects[i].h, height);
        if (x2 <= x1 || y2 <= y1)
            continue;
        clippedRects[kept].x = static_cast<Sint16>(x1);
        clippedRects[kept].y = static_cast<Sint16>(y1);
        clippedRects[kept].w = static_cast<Uint16>(x2 - x1);
        clippedRects[kept].h = static_cast<Uint16>(y2 - y1);
        ++kept;
    }
    SDL_UpdateRects(screen, kept, clippedRects);
    if (windowUpdateObserver)
        windowUpdateObserver(kept, clippedRects);
}

void BaseEngine::updateWholeWindow() {
    SDL_UpdateRect(screen, 0, 0, width, height);
    if (windowUpdateObserver) {
        SDL_Rect whole = {0, 0, static_cast<Uint16>(width), static_cast<Uint16>(height)};
        windowUpdateObserver(1, &whole);
    }
}

// ---- Object list ----

void BaseEngine::destroyObjects() {
    objectListChanged = 1;
    if (!objects)
        return;
    for (int i = 0; objects[i]; ++i) {
        delete objects[i];
        objects[i] = nullptr;
    }
    delete[] objects;
    objects = nullptr;
}

void BaseEngine::drawObjects() {
    objectListChanged = 0;
    if (!objects)
        return;
    for (int i = 0; objects[i]; ++i) {
        objects[i]->draw();
        if (objectListChanged)
            return;
    }
}

void BaseEngine::eraseObjects() {
    objectListChanged = 0;
    if (!objects)
        return;
    // The erased areas overlap a lot (the terrain bands, every mine's area
    // down to the bottom), so each pixel is copied once, at the end.
    collectingErases = true;
    for (int i = 0; objects[i]; ++i) {
        objects[i]->erase();
        if (objectListChanged)
            break;
    }
    collectingErases = false;
    flushErases();
}

void BaseEngine::updateObjects(int time) {
    objectListChanged = 0;
    if (!objects)
        return;
    for (int i = 0; objects[i]; ++i) {
        objects[i]->update(time);
        if (objectListChanged)
            return;
    }
}

void BaseEngine::storeObjectUpdateRects() {
    if (!objects)
        return;
    for (int i = 0; objects[i]; ++i) {
        SDL_Rect* r = nextUpdateRect();
        objects[i]->getUpdateRect(r);
    }
}

SDL_Rect* BaseEngine::nextUpdateRect() {
    if (updateRectCount < updateRectCapacity - 1)
        return &updateRects[updateRectCount++];
    updateRectCount = updateRectCapacity;
    return &updateRects[0];
}

void BaseEngine::copyBackgroundRect(int x, int y, int w, int h) {
    if (collectingErases && screen && background) {
        // Cut to what the blit would copy: the background and the screen's
        // clip rectangle, in the same coordinates.
        SDL_Rect r = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                      static_cast<Uint16>(h)};
        const SDL_Rect& clip = screen->clip_rect;
        int x1 = std::max({static_cast<int>(r.x), 0, static_cast<int>(clip.x)});
        int y1 = std::max({static_cast<int>(r.y), 0, static_cast<int>(clip.y)});
        int x2 = std::min({r.x + r.w, background->w, clip.x + clip.w});
        int y2 = std::min({r.y + r.h, background->h, clip.y + clip.h});
        if (x2 > x1 && y2 > y1)
            pendingErases.push_back({static_cast<Sint16>(x1), static_cast<Sint16>(y1),
                                     static_cast<Uint16>(x2 - x1), static_cast<Uint16>(y2 - y1)});
        return;
    }
    flushErases();
    bool relock = screenLocked && screen && SDL_MUSTLOCK(screen);
    if (relock)
        SDL_UnlockSurface(screen);
    SDL_Rect source = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                       static_cast<Uint16>(h)};
    SDL_Rect destination = source;
    SDL_BlitSurface(background, &source, screen, &destination);
    if (relock)
        SDL_LockSurface(screen);
}

// Copies the union of the gathered rectangles, each pixel once: the plane
// is cut into bands between the rectangles' top and bottom edges, each
// band's covered columns are merged into spans, and a span that continues
// the same span of the band above grows instead of starting a new copy.
void BaseEngine::copyPendingErases() {
    eraseEdges.clear();
    for (const SDL_Rect& r : pendingErases) {
        eraseEdges.push_back(r.y);
        eraseEdges.push_back(r.y + r.h);
    }
    std::sort(eraseEdges.begin(), eraseEdges.end());
    eraseEdges.erase(std::unique(eraseEdges.begin(), eraseEdges.end()), eraseEdges.end());
    std::sort(pendingErases.begin(), pendingErases.end(),
              [](const SDL_Rect& a, const SDL_Rect& b) { return a.x < b.x; });

    bool relock = screenLocked && SDL_MUSTLOCK(screen);
    if (relock)
        SDL_UnlockSurface(screen);
    // Between two surfaces of one plain layout SDL copies the bytes row by
    // row; so does memcpy, faster. The pieces lie inside both surfaces.
    const SDL_PixelFormat* bf = background->format;
    const SDL_PixelFormat* sf = screen->format;
    const bool plainCopy =
        bf->BytesPerPixel == 4 && sf->BytesPerPixel == 4 && bf->Rmask == sf->Rmask &&
        bf->Gmask == sf->Gmask && bf->Bmask == sf->Bmask && bf->Amask == 0 && sf->Amask == 0 &&
        !(background->flags & (SDL_SRCCOLORKEY | SDL_SRCALPHA | SDL_RLEACCEL | SDL_HWSURFACE)) &&
        !(screen->flags & SDL_HWSURFACE) && !background->locked && !screen->locked &&
        background->pixels && screen->pixels;
    auto copy = [&](SDL_Rect piece) {
        if (!plainCopy) {
            SDL_Rect destination = piece;
            SDL_BlitSurface(background, &piece, screen, &destination);
            return;
        }
        for (int y = piece.y; y < piece.y + piece.h; ++y)
            std::memcpy(static_cast<Uint8*>(screen->pixels) + y * screen->pitch + piece.x * 4,
                        static_cast<const Uint8*>(background->pixels) + y * background->pitch +
                            piece.x * 4,
                        static_cast<size_t>(piece.w) * 4);
    };
    openPieces.clear();
    for (size_t e = 0; e + 1 < eraseEdges.size(); ++e) {
        const int top = eraseEdges[e];
        const int bottom = eraseEdges[e + 1];
        bandSpans.clear();
        for (const SDL_Rect& r : pendingErases) {
            if (r.y > top || r.y + r.h < bottom)
                continue;
            if (!bandSpans.empty() && r.x <= bandSpans.back().x + bandSpans.back().w)
                bandSpans.back().w = static_cast<Uint16>(
                    std::max(bandSpans.back().x + bandSpans.back().w, r.x + r.w) -
                    bandSpans.back().x);
            else
                bandSpans.push_back(
                    {r.x, static_cast<Sint16>(top), r.w, static_cast<Uint16>(bottom - top)});
        }
        bool same = bandSpans.size() == openPieces.size();
        for (size_t i = 0; same && i < bandSpans.size(); ++i)
            same = bandSpans[i].x == openPieces[i].x && bandSpans[i].w == openPieces[i].w &&
                   openPieces[i].y + openPieces[i].h == top;
        if (same) {
            for (SDL_Rect& piece : openPieces)
                piece.h = static_cast<Uint16>(piece.h + (bottom - top));
            continue;
        }
        for (const SDL_Rect& piece : openPieces)
            copy(piece);
        openPieces.swap(bandSpans);
    }
    for (const SDL_Rect& piece : openPieces)
        copy(piece);
    if (relock)
        SDL_LockSurface(screen);
    pendingErases.clear();
}

void BaseEngine::copyWholeBackground() {
    copyBackgroundRect(0, 0, width, height);
}

// ---- Drawing primitives ----

void BaseEngine::drawLine(double x1, double y1, double x2, double y2, Uint32 colour,
                          SDL_Surface* target) {
    flushErases();
    if (!target)
        target = screen;
    int steps = std::abs(rounded(x2) - rounded(x1)) + std::abs(rounded(y2) - rounded(y1)) + 2;
    double sx = (x2 - x1) / steps;
    double sy = (y2 - y1) / steps;
    for (int i = 0; i <= steps; ++i)
        writePixel(target, toInt(i * sx + x1 + 0.5), toInt(i * sy + y1 + 0.5), colour);
}

void BaseEngine::fillRectangle(int x1, int y1, int x2, int y2, Uint32 colour, SDL_Surface* target) {
    flushErases();
    if (!target)
        target = screen;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // Same pixel set as column-by-column writes, clipped once and row by row.
    int rowLength = target->pitch / 4;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, rowLength - 1);
    y2 = std::min(y2, target->h - 1);
    for (int y = y1; y <= y2; ++y) {
        Uint32* row = static_cast<Uint32*>(target->pixels) + y * rowLength;
        for (int x = x1; x <= x2; ++x)
            row[x] = colour;
    }
}

void BaseEngine::fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3,
                              Uint32 colour, SDL_Surface* target) {
    flushErases();
    if (!target)
        target = screen;
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x2 > x3) {
        std::swap(x2, x3);
        std::swap(y2, y3);
    }
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Now (x1, y1), (x2, y2), (x3, y3) are U, V, W ordered by x.
    if (x1 == x2) {
        fillBetweenEdges(x1, x3, y1, y3, y2, y3, colour, target);
    } else if (x2 == x3) {
        fillBetweenEdges(x1, x3, y1, y2, y1, y3, colour, target);
    } else {
        double m = (x2 - x1) * (y3 - y1) / (x3 - x1) + y1;
        fillBetweenEdges(x1, x2, y1, y2, y1, m, colour, target);
        fillBetweenEdges(x2, x3, y2, y3, m, y3, colour, target);
    }
}

void BaseEngine::fillBetweenEdges(double xa, double xb, double ya1, double yb1, double ya2,
                                  double yb2, Uint32 colour, SDL_Surface* target) {
    flushErases();
    if (!target)
        target = screen;
    if (xa > xb) {
        std::swap(xa, xb);
        std::swap(ya1, yb1);
        std::swap(ya2, yb2);
    }
    const double left = xa;
    const double right = xb;
    int first = rounded(left);
    int last = rounded(right);
    // Inside drawPolygon the columns go to its mask (see there).
    const bool masked = coverage.active() && coverage.target() == target;
    auto column = [&](int x, int y1, int y2) {
        if (!masked || !coverage.mark(x, y1, y2))
            writeColumn(target, x, y1, y2, colour);
    };
    if (first == last) {
        column(first, rounded(ya1), rounded(yb1));
        return;
    }
    int a1 = rounded(ya1);
    int a2 = rounded(ya2);
    column(first, std::min(a1, a2), std::max(a1, a2));
    // Columns off the surface write nothing, so only the visible ones are
    // worked out; they are computed a block at a time, apart from the
    // writing, so that the compiler can do several at once.
    const int rowLength = target->pitch / 4;
    const int from = first < 0 ? 0 : std::min(first, rowLength - 1) + 1;
    const int to = std::min(last, rowLength) - 1;
    const double span = right - left;
    const double rise1 = yb1 - ya1;
    const double rise2 = yb2 - ya2;
    // Multiplying by 1 / span lands within 1e-9 of dividing by it while the
    // ends lie within 1e5 of the origin; a column is taken from the product
    // only when a margin of 1e-7 on either side rounds the same way, so it
    // is the column the division gives. Other blocks are divided.
    constexpr double near = 1e5;
    const bool multiply = std::fabs(ya1) < near && std::fabs(yb1) < near && std::fabs(ya2) < near &&
                          std::fabs(yb2) < near && span > 0 && span < near;
    const double inverse = 1.0 / span;
    constexpr int block = 64;
    int tops[block];
    int bottoms[block];
    for (int x0 = from; x0 <= to; x0 += block) {
        const int n = std::min(block, to - x0 + 1);
        int unsure = !multiply;
        if (multiply)
            unsure = edgeRowsByProduct(x0, n, left, rise1, rise2, ya1, ya2, inverse, tops, bottoms);
        if (unsure) {
            for (int k = 0; k < n; ++k) {
                const double along = (x0 + k) - left;
                const double e1 = rise1 * along / span + ya1;
                const double e2 = rise2 * along / span + ya2;
                tops[k] = static_cast<int>(std::min(e1, e2) + 0.5);
                bottoms[k] = static_cast<int>(std::max(e1, e2) + 0.5);
            }
        }
        if (masked && coverage.coversColumns(x0, n) && coverage.markBlock(x0, n, tops, bottoms))
            continue;
        for (int k = 0; k < n; ++k)
            column(x0 + k, tops[k], bottoms[k]);
    }
    int b1 = rounded(yb1);
    int b2 = rounded(yb2);
    column(last, std::min(b1, b2), std::max(b1, b2));
}

// Ear clipping: cuts off one clockwise ear at a time and rescans from the
// first vertex after each ear. The arrays are used as working storage.
void BaseEngine::drawPolygon(int count, double* xs, double* ys, Uint32 colour,
                             SDL_Surface* target) {
    flushErases();
    if (!target)
        target = screen;
    if (count == 1) {
        writePixel(target, toInt(xs[0]), toInt(ys[0]), colour);
        return;
    }
    if (count == 2) {
        drawLine(xs[0], ys[0], xs[1], ys[1], colour, target);
        return;
    }
    if (count <= 0)
        return;
    // The ears are thin slivers, many reaching across the whole shape: drawn
    // column by column straight into the surface, nearly every pixel is a
    // cache miss. They are gathered in a mask instead and written row by
    // row when the scan ends, however it ends. Every pixel lies within the
    // rounded bounding box of the vertices (rounding is monotonic); a box
    // too large or not finite is drawn straight.
    struct MaskScope {
        CoverageMask& mask;
        Uint32 colour;
        ~MaskScope() { mask.finish(colour); }
    } maskScope{coverage, colour};
    {
        double minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
        for (int k = 1; k < count; ++k) {
            minX = std::min(minX, xs[k]);
            maxX = std::max(maxX, xs[k]);
            minY = std::min(minY, ys[k]);
            maxY = std::max(maxY, ys[k]);
        }
        constexpr double limit = 1e9;
        if (minX > -limit && maxX < limit && minY > -limit && maxY < limit)
            coverage.begin(target, rounded(minX) - 1, rounded(minY) - 1, rounded(maxX) + 1,
                           rounded(maxY) + 1);
    }

    // The scan restarts at the first vertex after every ear, so it meets the
    // same corners again and again. A vertex keeps its coordinates while it
    // moves down the arrays, so everything below is kept by the vertices'
    // places in the caller's list (ids): for each corner (id of P with the
    // ids of Q and R) its turn test and a vertex found inside it, which
    // rejects the corner for as long as it is still in the polygon, and,
    // up to a size, the direction between two vertices. The same function
    // of the same coordinates gives the same values, so the outcome is the
    // plain scan's.
    constexpr int largestCached = 512;
    struct Corner {
        int q = -1, r = -1;
        bool turns = false;
        int inside = -1;
    };
    thread_local std::vector<double> directions;
    thread_local std::vector<unsigned> directionStamps;
    thread_local unsigned stamp = 0;
    thread_local std::vector<int> ids;
    thread_local std::vector<Corner> corners;
    thread_local std::vector<char> present;
    thread_local std::vector<unsigned char> marks;
    const int n = count;
    const bool cached = n <= largestCached;
    if (cached) {
        const size_t cells = static_cast<size_t>(n) * n;
        if (directions.size() < cells) {
            directions.resize(cells);
            directionStamps.assign(cells, 0);
            stamp = 0;
        }
        if (++stamp == 0) {
            std::fill(directionStamps.begin(), directionStamps.end(), 0);
            stamp = 1;
        }
    }
    ids.resize(n);
    for (int k = 0; k < n; ++k)
        ids[k] = k;
    corners.assign(n, Corner{});
    present.assign(n, 1);
    marks.resize(n);
    // wrap(angle(vertex from, vertex to)), both given by their current places.
    auto direction = [&](int from, int to) {
        if (!cached)
            return wrap(angle(xs[from], ys[from], xs[to], ys[to]));
        const size_t cell = static_cast<size_t>(ids[from]) * n + ids[to];
        if (directionStamps[cell] != stamp) {
            directions[cell] = wrap(angle(xs[from], ys[from], xs[to], ys[to]));
            directionStamps[cell] = stamp;
        }
        return directions[cell];
    };
    // Whether vertex v lies less than half a turn on from the edge from ->
    // to, seen from `from`: wrap(direction(from, v) - direction(from, to)) <
    // pi. Unless v is nearly on the edge's line, the sign of the cross
    // product answers the same without any angle: the angles' rounding
    // errors (about 1e-15) are far below the margin demanded of it.
    auto beyondEdge = [&](int from, int to, int v) {
        const double ax = xs[to] - xs[from], ay = ys[to] - ys[from];
        const double bx = xs[v] - xs[from], by = ys[v] - ys[from];
        const double cross = ax * by - ay * bx;
        const double scale = (std::fabs(ax) + std::fabs(ay)) * (std::fabs(bx) + std::fabs(by));
        if (std::fabs(cross) > 1e-9 * scale)
            return cross > 0;
        return wrap(direction(from, v) - direction(from, to)) < pi;
    };

    int i = 0;
    while (i < count) {
        int b = i + 1;
        if (b >= count)
            b -= count;
        int c = i + 2;
        if (c >= count)
            c -= count;
        const double px = xs[i], py = ys[i];
        const double qx = xs[b], qy = ys[b];
        const double rx = xs[c], ry = ys[c];

        Corner& corner = corners[ids[i]];
        if (corner.q != ids[b] || corner.r != ids[c]) {
            corner.q = ids[b];
            corner.r = ids[c];
            const double gx = (px + qx + rx) / 3;
            const double gy = (py + qy + ry) / 3;
            const double aP = angle(gx, gy, px, py);
            const double aQ = angle(gx, gy, qx, qy);
            const double aR = angle(gx, gy, rx, ry);
            corner.turns = wrap(aQ - aP) < wrap(aR - aP);
            corner.inside = -1;
        }
        if (!corner.turns) {
            ++i;
            continue;
        }

        if (count > 3) {
            if (corner.inside >= 0 && present[corner.inside]) {
                ++i;
                continue;
            }
            // One vertex inside is enough to reject the ear. Those clearly
            // outside are sorted out first, all at once.
            int inside = -1;
            if (mayLieInside(xs, ys, count, i, b, c, marks.data()) > 0) {
                for (int v = c + 1 == count ? 0 : c + 1; v != i && inside < 0;
                     v = v + 1 == count ? 0 : v + 1) {
                    if (marks[v] && beyondEdge(i, b, v) && beyondEdge(b, c, v) &&
                        beyondEdge(c, i, v))
                        inside = v;
                }
            }
            if (inside >= 0) {
                corner.inside = ids[inside];
                ++i;
                continue;
            }
        }

        fillTriangle(px, py, qx, qy, rx, ry, colour, target);
        const int removed = ids[b];
        present[removed] = 0;
        for (int k = b; k < count - 1; ++k) {
            xs[k] = xs[k + 1];
            ys[k] = ys[k + 1];
            ids[k] = ids[k + 1];
        }
        if (count == 3)
            return;
        --count;
        // The scan starts again from the first vertex. The corners before
        // i - 1 are the ones it has just rejected, unchanged, and they stay
        // rejected unless the vertex inside them was the one removed; so it
        // may go on from the first of those, or from i - 1.
        int restart = 0;
        if (b > i) {
            restart = std::max(i - 1, 0);
            for (int p = 0; p < restart; ++p)
                if (corners[ids[p]].inside == removed) {
                    restart = p;
                    break;
                }
        }
        i = restart;
    }
}

// ---- Text ----

void BaseEngine::drawText(int x, int y, const char* text, Uint32 colour, Font* font,
                          SDL_Surface* target) {
    flushErases();
    if (!target)
        target = screen;
    if (!font)
        font = defaultFont;
    // A locked screen refuses blits, so it is released around the text blit.
    bool relock = screenLocked && screen && SDL_MUSTLOCK(screen);
    if (relock)
        SDL_UnlockSurface(screen);
    if (font && font->handle && text) {
        SDL_Color c;
        c.r = static_cast<Uint8>((colour >> 16) & 0xFF);
        c.g = static_cast<Uint8>((colour >> 8) & 0xFF);
        c.b = static_cast<Uint8>(colour & 0xFF);
        c.unused = 0;
        SDL_Surface* rendered = TTF_RenderText_Blended(font->handle, text, c);
        if (rendered) {
            SDL_Rect destination = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
            SDL_BlitSurface(rendered, nullptr, target, &destination);
            SDL_FreeSurface(rendered);
        }
    }
    if (relock)
        SDL_LockSurface(screen);
}
