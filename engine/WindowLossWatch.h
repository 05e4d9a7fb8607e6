#pragma once

// Notices when another client destroys the game's X window. SDL 1.2 does
// not report it: its next drawing into the window fails with an X error
// whose default handler ends the process before the game can shut down.
// The watch swallows those errors for the game's own windows and turns
// them, and the window's DestroyNotify, into one flag the main loop reads.
class WindowLossWatch {
  public:
    // Starts watching the current SDL window; nothing where SDL gives no X
    // window (the dummy driver).
    static void watch();
    // The window is gone: the loop should end as if it had been closed.
    static bool windowLost();
};
