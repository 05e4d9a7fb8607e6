#pragma once
#include <functional>

// Notices when another client destroys the game's X window. SDL 1.2 does
// not report it: its next drawing into the window fails with an X error
// whose default handler ends the process before the game can shut down.
// The watch swallows those errors for the game's own windows and turns
// them, and the window's DestroyNotify, into one flag the main loop reads.
// Every other X error is survived with one line; a hundred of them end the
// loop in the same way, so the game ends in order with its record kept.
// A lost connection to the X server (the server gone, the client killed)
// cannot be returned from: the watch runs the game's last action (keeping
// its record), says so in one line and ends the process with
// connectionLostCode, making no X call after the connection is gone.
class WindowLossWatch {
  public:
    // Before SDL starts, under an SDL that saves Xlib's error handler when
    // it starts and puts it back before it closes its display (SDL2 beneath
    // sdl12-compat): the watch's handler goes first, so that the error of
    // destroying the gone window as SDL2 shuts down is survived too.
    static void beforeVideo();
    // Starts watching the current SDL window; nothing where SDL gives no X
    // window (the dummy driver).
    static void watch();
    // The window is gone: the loop should end as if it had been closed.
    static bool windowLost();

    // What to do before ending on a lost connection; none to forget it.
    static void onConnectionLost(std::function<void()> action);
    // The exit code then, as Xlib's own handler gives.
    static constexpr int connectionLostCode = 1;
};
