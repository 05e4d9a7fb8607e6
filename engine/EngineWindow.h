#pragma once
#include <SDL.h>

#include <functional>
#include <memory>
#include <vector>

class Presenter;

// The engine's window: the playfield surface it shows, the background that
// erasing restores, fullscreen and the window's own size, and every update
// of what the window shows.
class EngineWindow {
  public:
    explicit EngineWindow(int maxRects);
    ~EngineWindow();
    EngineWindow(const EngineWindow&) = delete;
    EngineWindow& operator=(const EngineWindow&) = delete;

    // The playfield's size, before the window opens.
    void setSize(int w, int h) {
        width = w;
        height = h;
    }
    // Opens the window at the largest scale the desktop has room for and
    // places it, then makes the background; false when no video mode could
    // be set (the background is still attempted) or the background (or the
    // playfield) could not be made.
    bool open(const char* caption);
    // Fullscreen at the desktop's own resolution, or the window; before
    // open, how the window opens.
    void setFullscreen(bool on);
    bool isFullscreen() const;
    // The user gave the window another size: the playfield scales to it.
    void resize(int w, int h);
    // Pointer positions in the window become playfield positions.
    void mapPointer(SDL_Event& event) const;

    // Shows the rectangles of the playfield, each cut to the window first.
    void update(int count, SDL_Rect* rects);
    void updateWhole();
    void setUpdateObserver(std::function<void(int count, const SDL_Rect* rects)> observer);
    // Whether any update has reached the window yet.
    bool hasShownFrame() const { return shownFrame; }

    // The screen is held locked while render draws, where it has to be.
    void lock();
    void unlock();
    // False when the screen has to be locked and could not be.
    bool drawable() const { return !SDL_MUSTLOCK(screen) || screenLocked; }
    bool locked() const { return screenLocked; }

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    SDL_Surface* getScreen() const { return screen; }
    SDL_Surface* getBackground() const { return background; }
    const Presenter* getPresenter() const { return presenter.get(); }

  private:
    friend class EngineProbe;

    void place();
    // Sets the window's mode and takes the playfield it gives.
    bool openMode(bool full, int w, int h);

    int width = 0;
    int height = 0;
    SDL_Surface* screen = nullptr;
    SDL_Surface* background = nullptr;
    bool screenLocked = false;
    bool shownFrame = false;
    std::function<void(int count, const SDL_Rect* rects)> updateObserver;
    std::vector<SDL_Rect> clippedRects;
    std::unique_ptr<Presenter> presenter;
    bool fullscreenWanted = false;
    // The window's size and place when not fullscreen, and the desktop's.
    int windowWidth = 0, windowHeight = 0;
    int windowX = 0, windowY = 0;
    int desktopWidth = 0, desktopHeight = 0;
};
