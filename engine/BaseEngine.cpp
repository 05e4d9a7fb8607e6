#include "BaseEngine.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ChangedRegion.h"
#include "DisplayableObject.h"
#include "EarClipper.h"
#include "EraseBatch.h"
#include "FastBlit.h"
#include "InputEvent.h"
#include "LoopPacer.h"
#include "Presenter.h"
#include "ScreenArea.h"
#include "ScreenUnlock.h"
#include "SdlClip.h"
#include "SignalWatch.h"
#include "SurfaceDeleter.h"
#include "TextCache.h"
#include "WindowLossWatch.h"
#include "WindowSystem.h"

namespace {

// One entry more than SDLK_LAST.
constexpr int keyTableSize = 324;

} // namespace

Uint32 (*BaseEngine::tickSource)() = SDL_GetTicks;

void BaseEngine::setTickSource(Uint32 (*source)()) {
    tickSource = source ? source : SDL_GetTicks;
}

Uint32 BaseEngine::ticks() {
    return tickSource();
}

BaseEngine::BaseEngine(int maxObjects)
    : updateRectCapacity(maxObjects + 2), updateRects(maxObjects + 2), clippedRects(maxObjects + 2),
      erases(std::make_unique<EraseBatch>()), changes(std::make_unique<ChangedRegion>()),
      earClipper(std::make_unique<EarClipper>()), texts(std::make_unique<TextCache>()),
      pacer(std::make_unique<LoopPacer>(LoopPacer::defaultRate, &BaseEngine::ticks)) {}

BaseEngine::~BaseEngine() {
    BaseEngine::destroyObjects();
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
void BaseEngine::onInput(const InputEvent&) {}

int BaseEngine::createObjects() {
    destroyObjects();
    return 0;
}

void BaseEngine::prepareBackground() {
    fillBackground(0xFFFF00);
}

void BaseEngine::gameStep() {
    // Tick differences taken modulo 2^32, so the steps go on through the
    // sign change and the wrap of the tick count. A step due more than 10 ms
    // ahead was never scheduled (or is stale): it is due now.
    const Uint32 now = static_cast<Uint32>(currentTime);
    const Uint32 due = static_cast<Uint32>(nextStepTime);
    if (static_cast<int>(now - due) >= 0 || static_cast<int>(due - now) > 10) {
        nextStepTime = static_cast<int>(now + 10);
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
    // No parachute: SDL's would run SDL_Quit inside a signal handler, which
    // can deadlock on the window system's lock; signals are the SignalWatch's.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE) < 0) {
        std::fprintf(stderr, "Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    std::atexit(SDL_Quit);
    // Without the font system no text can be drawn or measured.
    if (TTF_Init() < 0) {
        std::fprintf(stderr, "Unable to init SDL_ttf: %s\n", TTF_GetError());
        return 1;
    }
    std::atexit(TTF_Quit);
    fonts.openPendingFonts();
    if (fontPath && *fontPath)
        defaultFont = fonts.getFont(fontPath, fontSize);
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
    if (!fullscreenWanted || !openWindow(true, desktopWidth, desktopHeight))
        openWindow(false, windowWidth, windowHeight);
    if (!presenter->isFullscreen())
        placeWindow();
    WindowLossWatch::watch();
    if (background)
        SDL_FreeSurface(background);
    background = SDL_CreateRGBSurface(0, width, height, 32, 0, 0, 0, 0);
    if (!screen) {
        std::fprintf(stderr, "Unable to set up video: %s\n", SDL_GetError());
        return 2;
    }
    keyStates = std::make_unique<int[]>(keyTableSize);
    // The game has reported what it is missing on its own line.
    if (setUpGame() != 0)
        return setUpFailed;
    return 0;
}

bool BaseEngine::openWindow(bool full, int w, int h) {
    const bool opened = presenter->open(w, h, full);
    screen = presenter->playfield();
    return opened;
}

void BaseEngine::setFullscreen(bool on) {
    fullscreenWanted = on;
    if (!presenter || !screen || on == presenter->isFullscreen())
        return;
    // Back to the window when the desktop's size cannot be had.
    const bool opened = on ? openWindow(true, desktopWidth, desktopHeight)
                           : openWindow(false, windowWidth, windowHeight);
    if (!opened && on)
        openWindow(false, windowWidth, windowHeight);
    if (!presenter->isFullscreen())
        placeWindow();
    updateWholeWindow();
}

bool BaseEngine::isFullscreen() const {
    return presenter ? presenter->isFullscreen() : fullscreenWanted;
}

void BaseEngine::mapPointer(SDL_Event& event) const {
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
void BaseEngine::placeWindow() {
    WindowSystem::placeWindow(windowX, windowY);
}

int BaseEngine::run() {
    while (exitCode == -1) {
        // Sleeps until the pass is due: a still menu costs next to nothing.
        pacer->waitForPass();
        if (!runPass())
            return 0;
    }
    return 0;
}

bool BaseEngine::runPass() {
    currentTime = static_cast<int>(tickSource());
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        mapPointer(event);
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
        case SDL_VIDEORESIZE:
            // The playfield scales to the size the user gave the window.
            if (presenter && !presenter->isFullscreen() && event.resize.w > 0 &&
                event.resize.h > 0) {
                windowWidth = event.resize.w;
                windowHeight = event.resize.h;
                openWindow(false, windowWidth, windowHeight);
                updateWholeWindow();
            }
            break;
        case SDL_QUIT:
            return false;
        default:
            break;
        }
        if (auto input = InputEvent::from(event))
            onInput(*input);
    }
    // A window destroyed by another client ends the loop as closing it does.
    if (WindowLossWatch::windowLost())
        return false;
    // So does a signal asking the program to end.
    if (SignalWatch::caught())
        return false;
    gameStep();
    render();
    return true;
}

void BaseEngine::shutDown() {
    cleanUp();
    keyStates.reset();
}

int BaseEngine::keyState(int key) const {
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
        changes->setWhole();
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
    inChangesPass = true;
    redrawChanges();
    inChangesPass = false;
    unlockScreen();
    storeObjectUpdateRects();
    if (!changes->whole()) {
        // Only the changed parts differ from what the window shows.
        changedParts.assign(changes->pieces().begin(), changes->pieces().end());
        if (clippedRects.size() < changedParts.size())
            clippedRects.resize(changedParts.size());
        updateWindow(static_cast<int>(changedParts.size()), changedParts.data());
    } else if (updateRectCount < updateRectCapacity) {
        updateWindow(updateRectCount, updateRects.data());
    } else {
        updateWholeWindow();
    }
    updateRectCount = 0;
    changes->setWhole();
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
    if (presenter)
        presenter->present(kept, clippedRects.data());
    else
        SDL_UpdateRects(screen, kept, clippedRects.data());
    if (windowUpdateObserver)
        windowUpdateObserver(kept, clippedRects.data());
}

void BaseEngine::updateWholeWindow() {
    if (presenter)
        presenter->presentWhole();
    else
        SDL_UpdateRect(screen, 0, 0, width, height);
    if (windowUpdateObserver) {
        SDL_Rect whole = {0, 0, static_cast<Uint16>(width), static_cast<Uint16>(height)};
        windowUpdateObserver(1, &whole);
    }
}

// ---- Object list ----

void BaseEngine::destroyObjects() {
    objectListChanged = true;
    ++listVersion;
    // Taken out first, so nothing deleted stays listed while it goes.
    std::vector<DisplayableObject*> listed;
    listed.swap(objects);
    for (DisplayableObject* object : listed)
        delete object;
}

void BaseEngine::setObjects(const std::vector<DisplayableObject*>& list) {
    objects = list;
    objectListChanged = true;
    ++listVersion;
}

void BaseEngine::requestRedraw(bool whole) {
    redrawNeeded = true;
    if (whole)
        wholeRedrawNeeded = true;
}

void BaseEngine::setWindowUpdateObserver(
    std::function<void(int count, const SDL_Rect* rects)> observer) {
    windowUpdateObserver = std::move(observer);
}

void BaseEngine::drawObjects() {
    objectListChanged = false;
    // Until the walk ends whole, the next pass cannot count on this one.
    drawnList.clear();
    // By index: an object may replace the list, which ends the walk.
    const bool boxed = !changes->whole() && drawBoxes.size() == objects.size();
    for (size_t i = 0; i < objects.size(); ++i) {
        if (boxed && !saidChanges[i])
            drawBoxed(*objects[i], drawBoxes[i]);
        else
            objects[i]->draw();
        if (objectListChanged)
            return;
    }
    drawnList = objects;
    drawnListVersion = listVersion;
}

void BaseEngine::eraseObjects() {
    objectListChanged = false;
    if (objects.empty())
        return;
    // The erased areas overlap a lot (the terrain bands, every mine's area
    // down to the bottom), so each pixel is copied once, at the end.
    erases->begin();
    erasedFrom.clear();
    const unsigned flushesBefore = eraseFlushes;
    size_t erased = 0;
    for (size_t i = 0; i < objects.size(); ++i) {
        erasedFrom.push_back(erases->count());
        objects[i]->erase();
        ++erased;
        if (objectListChanged)
            break;
    }
    erasedFrom.push_back(erases->count());
    erases->end();
    // Rectangles copied during the walk can no longer be told apart.
    findChanges(eraseFlushes == flushesBefore ? erased : 0);
    erases->keepOnly(*changes);
    flushErases();
}

// Each object either says where it changed or counts as changed wherever
// it was erased, updates or is drawn. Everything counts as changed unless
// some object said, and the list is the one the last pass drew whole.
void BaseEngine::findChanges(size_t erased) {
    changes->setWhole();
    if (!onlyChanges || !inChangesPass || objectListChanged || erased != objects.size() ||
        objects.empty() || drawnListVersion != listVersion || drawnList != objects)
        return;
    changes->startEmpty();
    // An empty box for those that say where they changed: they keep to the
    // changed parts themselves.
    drawBoxes.assign(objects.size(), SDL_Rect{0, 0, 0, 0});
    saidChanges.assign(objects.size(), false);
    bool anySaid = false;
    for (size_t i = 0; i < objects.size(); ++i) {
        DisplayableObject* object = objects[i];
        if (object->reportChanges(*changes)) {
            anySaid = true;
            saidChanges[i] = true;
            continue;
        }
        // Everything it erased, updates, was or is drawn over, as one box
        // that its drawing is then kept to: what it draws beyond its areas
        // (hidden under later objects when all is drawn) stays out.
        int x1 = width, y1 = height, x2 = 0, y2 = 0;
        auto grow = [&](int x, int y, int w, int h) {
            x = std::max(x, 0);
            y = std::max(y, 0);
            const int right = std::min(x + w, width), bottom = std::min(y + h, height);
            if (right <= x || bottom <= y)
                return;
            x1 = std::min(x1, x);
            y1 = std::min(y1, y);
            x2 = std::max(x2, right);
            y2 = std::max(y2, bottom);
        };
        for (size_t k = erasedFrom[i]; k < erasedFrom[i + 1]; ++k) {
            const SDL_Rect& e = erases->kept(k);
            grow(e.x, e.y, e.w, e.h);
        }
        SDL_Rect r;
        object->getUpdateRect(&r);
        grow(r.x, r.y, r.w, r.h);
        grow(object->previousScreenX + object->drawOffsetX,
             object->previousScreenY + object->drawOffsetY, object->drawWidth, object->drawHeight);
        grow(object->currentScreenX + object->drawOffsetX,
             object->currentScreenY + object->drawOffsetY, object->drawWidth, object->drawHeight);
        SDL_Rect& box = drawBoxes[i];
        if (x2 > x1 && y2 > y1)
            box = {static_cast<Sint16>(x1), static_cast<Sint16>(y1), static_cast<Uint16>(x2 - x1),
                   static_cast<Uint16>(y2 - y1)};
        changes->add(box);
    }
    if (!anySaid) {
        changes->setWhole();
        return;
    }
    changes->build(width, height);
}

void BaseEngine::drawBoxed(DisplayableObject& object, const SDL_Rect& box) {
    if (screen)
        drawClippedTo(box, [&] { object.draw(); });
    else
        object.draw();
}

void BaseEngine::updateObjects(int time) {
    objectListChanged = false;
    updatedInWalk.clear();
    bool replaced = false;
    for (size_t i = 0; i < objects.size(); ++i) {
        DisplayableObject* object = objects[i];
        // Only after a replacement can an object come round a second time.
        if (replaced &&
            std::find(updatedInWalk.begin(), updatedInWalk.end(), object) != updatedInWalk.end())
            continue;
        updatedInWalk.push_back(object);
        object->update(time);
        if (objectListChanged) {
            // A list replaced mid-walk (a new chunk, new items): the walk goes
            // on over the new list, so no object loses this pass's time.
            objectListChanged = false;
            replaced = true;
            i = static_cast<size_t>(-1);
        }
    }
}

void BaseEngine::storeObjectUpdateRects() {
    for (DisplayableObject* object : objects)
        object->getUpdateRect(nextUpdateRect());
}

SDL_Rect* BaseEngine::nextUpdateRect() {
    if (updateRectCount < updateRectCapacity - 1)
        return &updateRects[updateRectCount++];
    updateRectCount = updateRectCapacity;
    return &updateRects[0];
}

void BaseEngine::copyBackgroundRect(int x, int y, int w, int h) {
    if (erases->gathering() && screen && background) {
        erases->add(screen, background, x, y, w, h);
        return;
    }
    flushErases();
    ScreenUnlock unlocked(screen, screenLocked);
    SDL_Rect source = {static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                       static_cast<Uint16>(h)};
    SDL_Rect destination = source;
    SDL_BlitSurface(background, &source, screen, &destination);
}

bool BaseEngine::eraseWithLayer(SDL_Surface* source, const OpaqueRuns& runs,
                                const SDL_Rect* sourceRect, const SDL_Rect* at) {
    if (!screen || !background || !source)
        return false;
    // Narrowed as the blit would narrow it.
    SDL_Rect piece = sourceRect ? *sourceRect : SDL_Rect{};
    SDL_Rect d = at ? *at : SDL_Rect{};
    int sx, sy, w, h;
    if (!SdlClip::blitArea(source, sourceRect ? &piece : nullptr, screen, &d, sx, sy, w, h))
        return erases->paint(screen, background, runs, 0, 0, 0, 0, 0, 0);
    return erases->paint(screen, background, runs, sx, sy, d.x, d.y, w, h);
}

void BaseEngine::flushErases() {
    if (erases->empty())
        return;
    ++eraseFlushes;
    ScreenUnlock unlocked(screen, screenLocked);
    erases->copy(background, screen);
}

void BaseEngine::copyWholeBackground() {
    copyBackgroundRect(0, 0, width, height);
}

// The drawing primitives are in BaseEngineDrawing.cpp.

// ---- Text ----

void BaseEngine::drawText(int x, int y, const char* text, Uint32 colour, Font* font,
                          SDL_Surface* target) {
    flushErases();
    if (!target)
        target = screen;
    if (!font)
        font = defaultFont;
    ScreenUnlock unlocked(screen, screenLocked);
    if (!font || !font->handle || !text)
        return;
    SDL_Surface* rendered = texts->render(font, text, colour);
    if (!rendered)
        return;
    SDL_Rect destination = {static_cast<Sint16>(x), static_cast<Sint16>(y), 0, 0};
    fastBlit(rendered, nullptr, target, &destination);
}
