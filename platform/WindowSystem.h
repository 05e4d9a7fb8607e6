#pragma once
#include <SDL.h>

// What the engine asks of the window system beneath SDL, which SDL 1.2 does
// not cover. Each platform implements it once, so the engine names no window
// system of its own.
class WindowSystem {
  public:
    // The desktop the window opens on.
    struct Desktop {
        // The whole screen, the desktop's own resolution.
        int screenWidth = 0;
        int screenHeight = 0;
        // Where windows may go: the work area a window manager announces,
        // else the whole screen.
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        // A window manager announces the work area and frames the windows.
        bool managed = false;
    };

    // Before SDL starts: picks a video driver that gives a real window
    // where the user names none (never a text-mode one), and readies what
    // pushRects needs.
    static void chooseVideo();

    // False where there is no desktop to ask (another video driver); SDL's
    // video must be started. Without an X screen (Wayland), the size is the
    // one SDL reports for the screen, and the work area is all of it.
    static bool desktop(Desktop& found);
    // Moves SDL's open window to (x, y), its size unchanged; nothing where
    // the window system gives no hold on it.
    static void placeWindow(int x, int y);
    // Pushes these rectangles of the video surface to the window by a way of
    // the platform's own (the whole of it after the window lost its pixels,
    // even when none are given); false where SDL_UpdateRects is the way.
    static bool pushRects(SDL_Surface* video, int count, const SDL_Rect* rects);

    // Sleeps until the window system has input for SDL or ms have passed,
    // whichever comes first; returns at once when input already waits in
    // Xlib's queue. Pump SDL's queue first so the connection is drained.
    // False where there is nothing to wait on (no X connection, the dummy
    // driver, the page) or the connection is broken: the caller then
    // sleeps and looks into SDL's queue itself.
    static bool waitForInput(Uint32 ms);
    // The same on one descriptor: sleeps until it is readable or ms have
    // passed, going on after a signal. False on a broken or hung-up
    // descriptor, or where nothing can wait.
    static bool waitForDescriptor(int fd, Uint32 ms);
};
