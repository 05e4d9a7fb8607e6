#include "EngineWindow.h"

#include <algorithm>

#include "Presenter.h"
#include "ScreenArea.h"
#include "WindowLossWatch.h"
#include "WindowSystem.h"

EngineWindow::EngineWindow(int maxRects) : clippedRects(maxRects) {}

EngineWindow::~EngineWindow() {
    // SDL never frees an off-screen surface on its own.
    SDL_FreeSurface(background);
}

bool EngineWindow::open(const char* caption) {
    // The largest whole-number scale the desktop has room for; the
    // playfield's own size where there is no X screen to ask.
    presenter = std::make_unique<Presenter>(width, height);
    windowWidth = width;
    windowHeight = height;
    ScreenArea area;
    if (ScreenArea::query(area)) {
        area.windowSize(width, height, windowWidth, windowHeight);
        windowX = area.x;
        windowY = area.y;
        desktopWidth = area.screenWidth;
        desktopHeight = area.screenHeight;
    } else {
        desktopWidth = width;
        desktopHeight = height;
    }
    SDL_WM_SetCaption(caption, nullptr);
    if (!fullscreenWanted || !openMode(true, desktopWidth, desktopHeight))
        openMode(false, windowWidth, windowHeight);
    if (!presenter->isFullscreen())
        place();
    WindowLossWatch::watch();
    if (background)
        SDL_FreeSurface(background);
    background = SDL_CreateRGBSurface(0, width, height, 32, 0, 0, 0, 0);
    // A window SDL opened (sdl12-compat does at any size) is no use without
    // the surfaces the game draws on and erases from.
    return screen != nullptr && background != nullptr;
}

bool EngineWindow::openMode(bool full, int w, int h) {
    // A size SDL cannot make would end the game (or, mid-run, bring an X
    // error): asked for, say, by a huge desktop or a window resized by hand.
    const bool opened = presenter->open(Presenter::bounded(w), Presenter::bounded(h), full);
    screen = presenter->playfield();
    return opened;
}

void EngineWindow::setFullscreen(bool on) {
    fullscreenWanted = on;
    if (!presenter || !screen || on == presenter->isFullscreen())
        return;
    // Back to the window when the desktop's size cannot be had.
    const bool opened = on ? openMode(true, desktopWidth, desktopHeight)
                           : openMode(false, windowWidth, windowHeight);
    if (!opened && on)
        openMode(false, windowWidth, windowHeight);
    if (!presenter->isFullscreen())
        place();
    updateWhole();
}

bool EngineWindow::isFullscreen() const {
    return presenter ? presenter->isFullscreen() : fullscreenWanted;
}

void EngineWindow::resize(int w, int h) {
    if (!presenter || presenter->isFullscreen() || w <= 0 || h <= 0)
        return;
    windowWidth = Presenter::bounded(w);
    windowHeight = Presenter::bounded(h);
    openMode(false, windowWidth, windowHeight);
    updateWhole();
}

void EngineWindow::mapPointer(SDL_Event& event) const {
    if (!presenter)
        return;
    int x, y;
    switch (event.type) {
    case SDL_MOUSEMOTION:
        x = event.motion.x;
        y = event.motion.y;
        presenter->toPlayfield(x, y);
        event.motion.x = static_cast<Uint16>(x);
        event.motion.y = static_cast<Uint16>(y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        x = event.button.x;
        y = event.button.y;
        presenter->toPlayfield(x, y);
        event.button.x = static_cast<Uint16>(x);
        event.button.y = static_cast<Uint16>(y);
        break;
    default:
        break;
    }
}

// Moves the window to the work area's top-left corner, size unchanged; nothing
// happens where the window system gives no information (dummy driver).
void EngineWindow::place() {
    WindowSystem::placeWindow(windowX, windowY);
}

void EngineWindow::lock() {
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) >= 0)
        screenLocked = true;
}

void EngineWindow::unlock() {
    if (SDL_MUSTLOCK(screen))
        SDL_UnlockSurface(screen);
    screenLocked = false;
}

// The X server rejects (and kills the program for) update rectangles that
// reach outside the window, so every rectangle is cut to the window first.
void EngineWindow::update(int count, SDL_Rect* rects) {
    if (clippedRects.size() < static_cast<size_t>(count))
        clippedRects.resize(static_cast<size_t>(count));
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
    if (presenter)
        presenter->present(kept, clippedRects.data());
    else
        SDL_UpdateRects(screen, kept, clippedRects.data());
    shownFrame = shownFrame || kept > 0;
    if (updateObserver)
        updateObserver(kept, clippedRects.data());
}

void EngineWindow::updateWhole() {
    if (presenter)
        presenter->presentWhole();
    else
        SDL_UpdateRect(screen, 0, 0, width, height);
    shownFrame = true;
    if (updateObserver) {
        SDL_Rect whole = {0, 0, static_cast<Uint16>(width), static_cast<Uint16>(height)};
        updateObserver(1, &whole);
    }
}

void EngineWindow::setUpdateObserver(
    std::function<void(int count, const SDL_Rect* rects)> observer) {
    updateObserver = std::move(observer);
}
