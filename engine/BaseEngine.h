#pragma once
#include <SDL.h>
#include <functional>
#include <memory>
#include <vector>

#include "ChangedRegion.h"
#include "EngineDrawing.h"
#include "EngineWindow.h"
#include "FontManager.h"
#include "InputDispatch.h"
#include "MainLoop.h"
#include "ObjectList.h"
#include "ScreenUpdates.h"

class DisplayableObject;
class OpaqueRuns;
class InputEvent;
class LoopPacer;
class Presenter;

// The framework class: it owns the window, the main loop, event dispatch,
// the object list with its redraw bookkeeping, and drawing, each a class of
// its own, and calls them in the order of its operations. A game customises
// it through the virtual operations only (their order is part of the
// class's layout).
class BaseEngine {
  public:
    explicit BaseEngine(int maxObjects);
    BaseEngine(const BaseEngine&) = delete;
    BaseEngine& operator=(const BaseEngine&) = delete;

    virtual ~BaseEngine();
    // Empties the list and deletes what the engine owns (addObject,
    // retireObject); what the list only borrows stays its owner's.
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
    // The inputs no slot above takes (pads, what a platform injects), as one
    // kind of event: each event reaches the game through one slot only.
    virtual void onInput(const InputEvent& input);

    // Life cycle. start returns 0, 1 when SDL or its font system cannot
    // start, 2 when no video mode can be set, setUpFailed when setUpGame
    // did not succeed; each failure with one line on stderr, in that order.
    static constexpr int setUpFailed = 3;
    int start(const char* caption, int width, int height, const char* fontPath, int fontSize);
    int run();
    void shutDown();
    int keyState(int key) const;
    // The same table, for what only asks whether a key is held.
    const IHeldKeys& heldKeys() const { return input; }
    // Fullscreen at the desktop's own resolution, or the window; before
    // start, how the window opens.
    void setFullscreen(bool on);
    bool isFullscreen() const;
    // Shows the playfield in the window, scaled; none before start.
    const Presenter* getPresenter() const { return window.getPresenter(); }

    // Whether a changes-only pass may leave alone what no object changed
    // (on by default; the same pixels either way).
    void redrawOnlyChanges(bool on) { updates.setOnlyChanges(on); }
    // What this pass draws anew; whole outside a changes-only pass.
    const ChangedRegion& changedRegion() const { return updates.changedRegion(); }
    // Runs draw once per changed part of area, the screen clipped to that
    // part (once, unclipped, when everything counts as changed).
    template <class F> void drawInChangedParts(const SDL_Rect& area, F&& draw);

    // One pass of the main loop; false when the window was closed (run returns).
    bool runPass();
    // Start-up work the first frame does not need: run once, in order,
    // right after the pass that first updates the window (before the loop
    // waits for the next pass, so in time it would spend idle).
    void afterFirstFrame(std::function<void()> task);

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

    // The primitives on their own, for what cuts polygons a step at a time.
    EngineDrawing& getDrawing() { return drawing; }

    // Text (font none means the default font, target none the screen).
    void drawText(int x, int y, const char* text, Uint32 colour, Font* font = nullptr,
                  SDL_Surface* target = nullptr);

    // Where the pass time comes from; tests install a controlled clock.
    static void setTickSource(Uint32 (*source)());
    // The tick count from that source, for timing the game's own work.
    static Uint32 ticks();
    // Paces run's passes (its rate, and in tests its clock and sleep).
    LoopPacer& getPacer() { return loop.getPacer(); }
    // Sees every rectangle list handed to the window (after clipping);
    // tests and soak runs check them.
    void setWindowUpdateObserver(std::function<void(int count, const SDL_Rect* rects)> observer);

    // What objects, the page and the tools read.
    int getWidth() const { return window.getWidth(); }
    int getHeight() const { return window.getHeight(); }
    SDL_Surface* getScreen() const { return window.getScreen(); }
    SDL_Surface* getBackground() const { return window.getBackground(); }
    // -1 while the loop should go on.
    int getExitCode() const { return loop.getExitCode(); }
    Font* getDefaultFont() const { return drawing.getDefaultFont(); }
    FontManager& getFonts() { return drawing.getFonts(); }
    // The listed objects in drawing order (later ones over earlier ones).
    const std::vector<DisplayableObject*>& getObjects() const { return objects.items(); }
    // Hands over an object its owner no longer wants, that the list may
    // still hold: the engine deletes it when its list is next replaced
    // without it, or destroyed.
    void retireObject(std::unique_ptr<DisplayableObject> object);

  protected:
    // The tick count taken at the start of this pass.
    int getCurrentTime() const { return loop.now(); }
    void setExitCode(int code) { loop.setExitCode(code); }
    // Asks for this pass's changes to be drawn; whole also repaints the
    // background first.
    void requestRedraw(bool whole = false);
    // Replaces the list (the drawing order), borrowed: nothing is deleted.
    // Asked for during an object walk, it is applied when the walk is over.
    void setObjects(const std::vector<DisplayableObject*>& list);
    // Lists an object the engine then owns (an engine that makes its own
    // objects); destroyObjects deletes it.
    void addObject(std::unique_ptr<DisplayableObject> object);

  private:
    // Reaches every job below: tests check the loop's bookkeeping.
    friend class EngineProbe;

    // The jobs (window, loop, input, object list, redraws, drawing), each a
    // class of its own, called in the order the operations above give;
    // declared so that the drawing (its fonts) goes first and the window
    // (its surfaces) last.
    EngineWindow window;
    MainLoop loop;
    InputDispatch input;
    ObjectList objects;
    ScreenUpdates updates;
    EngineDrawing drawing;
    std::vector<std::function<void()>> firstFrameTasks;
};

template <class F> void BaseEngine::drawInChangedParts(const SDL_Rect& area, F&& draw) {
    updates.drawInChangedParts(area, draw);
}
