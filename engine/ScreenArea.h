#pragma once

// Where a window may go on the desktop, and the size the game's window opens
// at there.
class ScreenArea {
  public:
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // A window manager announces a work area (_NET_WORKAREA) and frames the
    // windows; without one the whole screen less a margin is taken.
    bool managed = false;
    // The whole screen, the desktop's own resolution.
    int screenWidth = 0;
    int screenHeight = 0;

    // Asks the window system; false where there is none (another video driver).
    static bool query(ScreenArea& area);
    // The window's size for a playfield of this size: the largest
    // whole-number scale that fits the area, or a scale below 1 where not
    // even 1 fits.
    void windowSize(int fieldWidth, int fieldHeight, int& w, int& h) const;

    // Kept free around the window where no window manager takes a frame.
    static constexpr int margin = 32;
    // A window manager's frame: borders and a title bar.
    static constexpr int frameWidth = 8;
    static constexpr int frameHeight = 40;
};
