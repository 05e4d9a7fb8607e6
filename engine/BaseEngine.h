#pragma once
#include <SDL.h>
#include <functional>
#include <memory>
#include <vector>

#include "ChangedRegion.h"
#include "FontManager.h"

class DisplayableObject;
class EarClipper;
class EraseBatch;
class OpaqueRuns;
class InputEvent;
class LoopPacer;
class Presenter;
class TextCache;

// The framework class: window, main loop, event dispatch, object list,
// drawing primitives and text. A game customises it through the virtual
// operations only (their order is part of the class's layout).
class BaseEngine {
  public:
    explicit BaseEngine(int maxObjects);
    BaseEngine(const BaseEngine&) = delete;
    BaseEngine& operator=(const BaseEngine&) = delete;

    virtual ~BaseEngine();
    virtual void destroyObjects();
    virtual int gameTime();
    virtual void storeObjectUpdateRects();
    virtual void onKeyReleased(int key);
    virtual void onKeyPressed(int key);
    virtual void onMouseMoved(int x, int y);
    virtual void onMouseButtonPressed(int button, int x, int y);
    virtual void onMouseButtonReleased(int button, int x, int y);
    virtual int setUpGame();
    virtual void cleanUp();
    virtual int createObjects();
    virtual void prepareBackground();
    virtual void gameStep();
    virtual void redrawWholeScreen();
    virtual void redrawChanges();
    virtual void drawTexts();
    virtual void render();
    virtual void drawObjects();
    virtual void updateObjects(int time);
    virtual void fillBackground(Uint32 colour);
    // The window gained or lost focus; what holds SDL_APPMOUSEFOCUS,
    // SDL_APPINPUTFOCUS and/or SDL_APPACTIVE.
    virtual void onFocusChanged(bool gained, int what);
    // Every input (keys, pointer, pads, what a platform injects) as one kind
    // of event, after the key table and the slots above have seen it.
    virtual void onInput(const InputEvent& input);

    // Life cycle. start returns 0, 1 when SDL or its font system cannot
    // start, 2 when no video mode can be set, setUpFailed when setUpGame
    // did not succeed; each failure with one line on stderr, in that order.
    static constexpr int setUpFailed = 3;
    int start(const char* caption, int width, int height, const char* fontPath, int fontSize);
    int run();
    void shutDown();
    int keyState(int key) const;
    // Fullscreen at the desktop's own resolution, or the window; before
    // start, how the window opens.
    void setFullscreen(bool on);
    bool isFullscreen() const;
    // Shows the playfield in the window, scaled; none before start.
    const Presenter* getPresenter() const { return presenter.get(); }

    // Whether a changes-only pass may leave alone what no object changed
    // (on by default; the same pixels either way).
    void redrawOnlyChanges(bool on) { onlyChanges = on; }
    // What this pass draws anew; whole outside a changes-only pass.
    const ChangedRegion& changedRegion() const { return *changes; }
    // Runs draw once per changed part of area, the screen clipped to that
    // part (once, unclipped, when everything counts as changed).
    template <class F> void drawInChangedParts(const SDL_Rect& area, F&& draw);

    // One pass of the main loop; false when the window was closed (run returns).
    bool runPass();

    // Object list walks and screen-update bookkeeping.
    void eraseObjects();
    SDL_Rect* nextUpdateRect();
    void copyBackgroundRect(int x, int y, int w, int h);
    // During the erase walk, for the first listed object, inside a rectangle
    // it erases: a blit of `source`, whose opaque runs are `runs` (every
    // other pixel clear), as it would land right after the erase, is made
    // part of the erase, so that the object need not draw it. False when
    // the erase cannot.
    bool eraseWithLayer(SDL_Surface* source, const OpaqueRuns& runs, const SDL_Rect* sourceRect,
                        const SDL_Rect* at);
    void copyWholeBackground();

    // Drawing primitives (target none means the screen).
    void drawLine(double x1, double y1, double x2, double y2, Uint32 colour,
                  SDL_Surface* target = nullptr);
    void fillRectangle(int x1, int y1, int x2, int y2, Uint32 colour,
                       SDL_Surface* target = nullptr);
    void fillTriangle(double x1, double y1, double x2, double y2, double x3, double y3,
                      Uint32 colour, SDL_Surface* target = nullptr);
    void drawPolygon(int count, const double* xs, const double* ys, Uint32 colour,
                     SDL_Surface* target = nullptr);
    void fillBetweenEdges(double xa, double xb, double ya1, double yb1, double ya2, double yb2,
                          Uint32 colour, SDL_Surface* target);

    // Text (font none means the default font, target none the screen).
    void drawText(int x, int y, const char* text, Uint32 colour, Font* font = nullptr,
                  SDL_Surface* target = nullptr);

    // Where the pass time comes from; tests install a controlled clock.
    static void setTickSource(Uint32 (*source)());
    // The tick count from that source, for timing the game's own work.
    static Uint32 ticks();
    // Paces run's passes (its rate, and in tests its clock and sleep).
    LoopPacer& getPacer() { return *pacer; }
    // Sees every rectangle list handed to the window (after clipping);
    // tests and soak runs check them.
    void setWindowUpdateObserver(std::function<void(int count, const SDL_Rect* rects)> observer);

    // What objects, the page and the tools read.
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    SDL_Surface* getScreen() const { return screen; }
    SDL_Surface* getBackground() const { return background; }
    // -1 while the loop should go on.
    int getExitCode() const { return exitCode; }
    Font* getDefaultFont() const { return defaultFont; }
    FontManager& getFonts() { return fonts; }
    // The listed objects in drawing order (later ones over earlier ones).
    const std::vector<DisplayableObject*>& getObjects() const { return objects; }

  protected:
    // The tick count taken at the start of this pass.
    int getCurrentTime() const { return currentTime; }
    void setExitCode(int code) { exitCode = code; }
    // Asks for this pass's changes to be drawn; whole also repaints the
    // background first.
    void requestRedraw(bool whole = false);
    // Replaces the list (the drawing order) without deleting anything; an
    // object walk in progress stops.
    void setObjects(const std::vector<DisplayableObject*>& list);

  private:
    // Reaches every field below: tests check the loop's bookkeeping.
    friend class EngineProbe;

    void lockScreen();
    void unlockScreen();
    void updateWindow(int count, SDL_Rect* rects);
    void updateWholeWindow();
    void placeWindow();
    // Sets the window's mode and takes the playfield it gives.
    bool openWindow(bool full, int w, int h);
    // Pointer positions in the window become playfield positions.
    void mapPointer(SDL_Event& event) const;
    // Copies that erasing asks for are gathered over the erase walk and
    // made once per pixel at its end; anything drawn meanwhile goes first.
    void flushErases();

    int exitCode = -1;
    // One held flag per key code while the game is started.
    std::unique_ptr<int[]> keyStates;
    int width = 0;
    int height = 0;
    SDL_Surface* screen = nullptr;
    SDL_Surface* background = nullptr;
    int currentTime = 0;
    bool redrawNeeded = true;
    bool wholeRedrawNeeded = true;
    int updateRectCapacity;
    std::vector<SDL_Rect> updateRects;
    int updateRectCount = 0;
    int nextStepTime = 0;
    int mouseDownX = 0, mouseDownY = 0;
    int mouseUpX = 0, mouseUpY = 0;
    int mouseX = 0, mouseY = 0;
    // Set when the list is destroyed or replaced; stops an object walk.
    bool objectListChanged = false;
    std::vector<DisplayableObject*> objects;
    // The objects updateObjects has updated in its current walk.
    std::vector<DisplayableObject*> updatedInWalk;
    FontManager fonts;
    Font* defaultFont = nullptr;
    bool screenLocked = false;
    std::function<void(int count, const SDL_Rect* rects)> windowUpdateObserver;

    std::vector<SDL_Rect> clippedRects;
    std::unique_ptr<Presenter> presenter;
    bool fullscreenWanted = false;
    // The window's size and place when not fullscreen, and the desktop's.
    int windowWidth = 0, windowHeight = 0;
    int windowX = 0, windowY = 0;
    int desktopWidth = 0, desktopHeight = 0;
    std::unique_ptr<EraseBatch> erases;
    // What a changes-only pass draws anew, found after its erase walk.
    std::unique_ptr<ChangedRegion> changes;
    bool onlyChanges = true;
    bool inChangesPass = false;
    // Bumped whenever the list is replaced; the list and the bump last drawn.
    unsigned listVersion = 0;
    unsigned drawnListVersion = ~0u;
    std::vector<DisplayableObject*> drawnList;
    // Where each object's erase rectangles begin in the batch; flushes of it.
    std::vector<size_t> erasedFrom;
    unsigned eraseFlushes = 0;
    void findChanges(size_t erased);
    // Per listed object in a pass that redraws only what changed: whether
    // it said where it changed, else the box its drawing is kept to.
    std::vector<bool> saidChanges;
    std::vector<SDL_Rect> drawBoxes;
    // The changed parts handed to the window update (kept: no pass allocates).
    std::vector<SDL_Rect> changedParts;
    void drawBoxed(DisplayableObject& object, const SDL_Rect& box);
    // Runs draw with the screen's clip narrowed to area, then restores it.
    template <class F> void drawClippedTo(const SDL_Rect& area, F&& draw);
    // Cuts drawPolygon's ears; its mask gathers them while it runs.
    std::unique_ptr<EarClipper> earClipper;
    // Declared after the fonts, so it goes before them.
    std::unique_ptr<TextCache> texts;
    std::unique_ptr<LoopPacer> pacer;
    static Uint32 (*tickSource)();
};

template <class F> void BaseEngine::drawClippedTo(const SDL_Rect& area, F&& draw) {
    // Inside the clip the screen has: none of it when they do not meet.
    const SDL_Rect clip = screen->clip_rect;
    const int x1 = area.x > clip.x ? area.x : clip.x, y1 = area.y > clip.y ? area.y : clip.y;
    const int x2 = area.x + area.w < clip.x + clip.w ? area.x + area.w : clip.x + clip.w;
    const int y2 = area.y + area.h < clip.y + clip.h ? area.y + area.h : clip.y + clip.h;
    SDL_Rect within = {static_cast<Sint16>(x1), static_cast<Sint16>(y1),
                       static_cast<Uint16>(x2 > x1 ? x2 - x1 : 0),
                       static_cast<Uint16>(y2 > y1 ? y2 - y1 : 0)};
    SDL_SetClipRect(screen, &within);
    draw();
    SDL_Rect restored = clip;
    SDL_SetClipRect(screen, &restored);
}

template <class F> void BaseEngine::drawInChangedParts(const SDL_Rect& area, F&& draw) {
    if (changes->whole() || !screen) {
        draw();
        return;
    }
    changes->forEachIn(area, [&](const SDL_Rect& part) { drawClippedTo(part, draw); });
}
