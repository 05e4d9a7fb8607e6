/*
 * Joins the window, object list, update tracking, input and main loop into an engine that a game
 * adapts by overriding its virtual methods. start() brings up SDL, the fonts, the window and
 * input, then calls the game's set-up; run() repeats passes of input, game step and rendering
 * until one of them or the loop says to end; shutDown() lets the game clean up. Drawing and object
 * calls are forwarded to the members that do the work. A pass draws only if a redraw is due,
 * either of the whole screen or of the changes.
 */
#include "BaseEngine.h"

#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>

#include "DisplayableObject.h"
#include "InputEvent.h"
#include "SignalWatch.h"
#include "WindowLossWatch.h"

void BaseEngine::setTickSource(Uint32 (*source)()) {
    MainLoop::setTickSource(source);
}

Uint32 BaseEngine::ticks() {
    return MainLoop::ticks();
}

// C++ builds members in the order the class declares them, not the order written here. updates is
// handed window and objects, and drawing is handed window and updates, so check this line before
// moving a declaration.
BaseEngine::BaseEngine(int maxObjects)
    : window(maxObjects + 2), updates(maxObjects, window, objects), drawing(window, updates) {}

BaseEngine::~BaseEngine() {
    // Named with its class because the derived part is already gone: no override could run from
    // here.
    BaseEngine::destroyObjects();
    // The font cache closes its fonts in its own destructor, after this; the
    // window frees the background last.
}

// ---- Virtual defaults ----

int BaseEngine::gameTime() {
    return loop.now();
}

void BaseEngine::onKeyReleased(int) {}
void BaseEngine::onKeyPressed(int) {}
void BaseEngine::onMouseMoved(int, int) {}
void BaseEngine::onMouseButtonPressed(int, int, int) {}
void BaseEngine::onMouseButtonReleased(int, int, int) {}

// Objects are made before the background. An override returning anything but 0 makes start() give
// up with setUpFailed.
int BaseEngine::setUpGame() {
    createObjects();
    prepareBackground();
    return 0;
}

void BaseEngine::cleanUp() {}

void BaseEngine::onFocusChanged(bool, int) {}
void BaseEngine::onInput(const InputEvent&) {}

// The default makes no objects, but empties the list, so a second set-up does not keep the first
// one's.
int BaseEngine::createObjects() {
    destroyObjects();
    return 0;
}

void BaseEngine::prepareBackground() {
    fillBackground(0xFFFF00);
}

// Passes may come more often than steps; objects move only when a step is due.
void BaseEngine::gameStep() {
    if (loop.stepDue())
        updateObjects(loop.now());
}

// The order is the layering: the background covers everything, then texts, then objects on top.
void BaseEngine::redrawWholeScreen() {
    copyWholeBackground();
    drawTexts();
    drawObjects();
}

// Everything is erased before anything is drawn; erasing and drawing object by object would wipe
// parts of neighbours already drawn.
void BaseEngine::redrawChanges() {
    eraseObjects();
    drawTexts();
    drawObjects();
}

void BaseEngine::drawTexts() {}

void BaseEngine::fillBackground(Uint32 colour) {
    // Called before the fill, while the background still holds its old pixels.
    updates.flushErases();
    SDL_Rect r = {0, 0, static_cast<Uint16>(getWidth()), static_cast<Uint16>(getHeight())};
    SDL_FillRect(getBackground(), &r, colour);
}

// ---- Life cycle ----

int BaseEngine::start(const char* caption, int w, int h, const char* fontPath, int fontSize) {
    // start() returns 0 when ready, 1 when SDL or the fonts fail, 2 when the window does, and
    // setUpFailed when the game does.
    window.setSize(w, h);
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
    // Exit handlers run in reverse order, so the fonts are shut down before SDL.
    std::atexit(TTF_Quit);
    // Needs TTF_Init() first, and comes before setUpGame() so that the game can already measure
    // text.
    drawing.openDefaultFont(fontPath, fontSize);
    if (!window.open(caption)) {
        std::fprintf(stderr, "Unable to set up video: %s\n", SDL_GetError());
        return 2;
    }
    input.openTable();
    // The game has reported what it is missing on its own line.
    if (setUpGame() != 0)
        return setUpFailed;
    return 0;
}

void BaseEngine::setFullscreen(bool on) {
    window.setFullscreen(on);
}

bool BaseEngine::isFullscreen() const {
    return window.isFullscreen();
}

// Returns 0 however the loop ends, so the caller cannot tell a closed window from a signal.
int BaseEngine::run() {
    while (loop.goesOn()) {
        loop.waitForPass();
        if (!runPass())
            return 0;
    }
    return 0;
}

// Runs one pass; false ends the loop. The reasons to end are tested before gameStep(), so an
// ending pass neither steps the game nor draws.
bool BaseEngine::runPass() {
    loop.beginPass();
    if (!input.drain(*this, window))
        return false;
    // A window destroyed by another client ends the loop as closing it does.
    if (WindowLossWatch::windowLost())
        return false;
    // So does a signal asking the program to end.
    if (SignalWatch::caught())
        return false;
    gameStep();
    render();
    if (!firstFrameTasks.empty() && window.hasShownFrame()) {
        // A task may queue another; that one waits for the next pass.
        std::vector<std::function<void()>> tasks;
        // Swapped out because a task calling afterFirstFrame() would otherwise grow the vector
        // being walked and could invalidate the loop's iterators.
        tasks.swap(firstFrameTasks);
        for (std::function<void()>& task : tasks)
            task();
    }
    return true;
}

// An empty function is dropped here, since calling it later would throw. A task runs once, at the
// end of a pass; one queued after the first frame has been shown does not wait for another.
void BaseEngine::afterFirstFrame(std::function<void()> task) {
    if (task)
        firstFrameTasks.push_back(std::move(task));
}

// The game cleans up first, while the input table is still open.
void BaseEngine::shutDown() {
    cleanUp();
    input.closeTable();
}

int BaseEngine::keyState(int key) const {
    return input.keyState(key);
}

// ---- Rendering ----

void BaseEngine::render() {
    if (!updates.takeRedraw())
        return;
    if (!getScreen())
        return;
    // A whole redraw updates the entire window, so it returns without collecting the objects'
    // rectangles.
    if (updates.takeWholeRedraw()) {
        window.lock();
        if (!window.drawable())
            return;
        redrawWholeScreen();
        // Pixels are written only between lock() and unlock(); the window is updated after the
        // unlock, here and in the path below.
        window.unlock();
        window.updateWhole();
        return;
    }
    window.lock();
    if (!window.drawable())
        return;
    // Begin and end enclose both the erasing and the drawing, so updates sees them as one pass.
    updates.beginChangesPass();
    redrawChanges();
    updates.endChangesPass();
    window.unlock();
    // Stays between the drawing and present(), so that this pass's rectangles are stored before it
    // is shown.
    storeObjectUpdateRects();
    updates.present();
}

void BaseEngine::setWindowUpdateObserver(
    std::function<void(int count, const SDL_Rect* rects)> observer) {
    window.setUpdateObserver(std::move(observer));
}

void BaseEngine::requestRedraw(bool whole) {
    updates.request(whole);
}

// ---- Object list ----

void BaseEngine::destroyObjects() {
    objects.destroy();
}

void BaseEngine::setObjects(const std::vector<DisplayableObject*>& list) {
    objects.replace(list);
}

// The list takes the object over, and the caller's pointer is null afterwards.
void BaseEngine::addObject(std::unique_ptr<DisplayableObject> object) {
    objects.adopt(std::move(object));
}

// Ownership passes as in addObject(). The list decides when the object is deleted, so callers
// should keep no raw pointer to it.
void BaseEngine::retireObject(std::unique_ptr<DisplayableObject> object) {
    objects.retire(std::move(object));
}

// Goes through updates, not straight to objects, as eraseObjects() does, so both walks are run by
// the member that tracks the changes.
void BaseEngine::drawObjects() {
    updates.drawWalk();
}

void BaseEngine::eraseObjects() {
    updates.eraseWalk();
}

void BaseEngine::updateObjects(int time) {
    objects.update(time);
}

void BaseEngine::storeObjectUpdateRects() {
    updates.storeRects();
}

SDL_Rect* BaseEngine::nextUpdateRect() {
    return updates.nextUpdateRect();
}

void BaseEngine::copyBackgroundRect(int x, int y, int w, int h) {
    updates.copyBackgroundRect(x, y, w, h);
}

bool BaseEngine::eraseWithLayer(SDL_Surface* source, const OpaqueRuns& runs,
                                const SDL_Rect* sourceRect, const SDL_Rect* at) {
    return updates.eraseWithLayer(source, runs, sourceRect, at);
}

// Uses the same copy as a partial restore, with a rectangle of the full window size.
void BaseEngine::copyWholeBackground() {
    copyBackgroundRect(0, 0, getWidth(), getHeight());
}

// ---- Drawing ----

void BaseEngine::drawLine(double x1, double y1, double x2, double y2, Uint32 colour,
                          SDL_Surface* target) {
    // The target is passed on as given, here and in the drawing calls below; what a null one means
    // is up to drawing.
    drawing.drawLine(x1, y1, x2, y2, colour, target);
}

void BaseEngine::fillRectangle(int x1, int y1, int x2, int y2, Uint32 colour, SDL_Surface* target) {
    drawing.fillRectangle(x1, y1, x2, y2, colour, target);
}

void BaseEngine::fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3,
                              Uint32 colour, SDL_Surface* target) {
    drawing.fillTriangle(x1, y1, x2, y2, x3, y3, colour, target);
}

void BaseEngine::drawPolygon(int count, const double* xs, const double* ys, Uint32 colour,
                             SDL_Surface* target) {
    drawing.drawPolygon(count, xs, ys, colour, target);
}

void BaseEngine::fillBetweenEdges(double xa, double xb, double ya1, double yb1, double ya2,
                                  double yb2, Uint32 colour, SDL_Surface* target) {
    drawing.fillBetweenEdges(xa, xb, ya1, yb1, ya2, yb2, colour, target);
}

// Needs start() to have got past TTF_Init().
void BaseEngine::drawText(int x, int y, const char* text, Uint32 colour, Font* font,
                          SDL_Surface* target) {
    drawing.drawText(x, y, text, colour, font, target);
}
