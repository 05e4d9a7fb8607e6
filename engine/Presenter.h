#pragma once
#include <SDL.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "ScaleKernels.h"

// Shows the game's fixed-size playfield in a window of any size: scaled to
// fit, centred, with bars around it. A window of the playfield's own size is
// the playfield itself (the game draws straight into it); any other size gets
// a playfield of its own, and only the changed rectangles are scaled over.
// Whole-number scales copy pixels (nearest neighbour); other scales filter
// bilinearly, which has a reach of one source pixel.
class Presenter {
  public:
    // The bars around the playfield: a dark sea blue.
    static constexpr Uint32 barColour = 0x0B1A2A;
    // The widest and highest window SDL 1.2 can make: a row of a 32-bit
    // surface holds at most 65535 bytes ("A scanline is too wide"), and the
    // X server refuses a wider image too. Both sides are held within it.
    static constexpr int maxSide = 65535 / 4;
    // A size held within maxSide on each side.
    static int bounded(int side) { return side < 1 ? 1 : side > maxSide ? maxSide : side; }

    Presenter(int fieldWidth, int fieldHeight);
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // Sets the video mode (resizable window or fullscreen) at this size, the
    // playfield's pixels kept; false when no mode can be set.
    bool open(int windowWidth, int windowHeight, bool fullscreen);
    // Tests and the benchmark: presents onto a surface of their own, no mode
    // set (both surfaces stay the caller's).
    void attach(SDL_Surface* field, SDL_Surface* window);

    SDL_Surface* playfield() const { return field; }
    SDL_Surface* window() const { return target; }
    bool isFullscreen() const { return fullscreen; }
    // Whether the game draws straight into the window.
    bool isDirect() const { return field == target; }
    // Where the playfield lands in the window.
    const SDL_Rect& area() const { return placed; }

    // Scales these playfield rectangles (inside the playfield) into the
    // window and pushes what they cover.
    void present(int count, const SDL_Rect* rects);
    // Paints the bars and the whole playfield, and pushes the whole window.
    void presentWhole();
    // The window rectangle a changed playfield rectangle redraws (its
    // filter's reach included), empty when it covers nothing.
    SDL_Rect windowRectOf(const SDL_Rect& fieldRect) const;
    // The window rectangles the last present() or presentWhole() pushed.
    const std::vector<SDL_Rect>& pushedRects() const { return pushed; }
    // A pointer position in the window, as a playfield position (clamped
    // to the playfield).
    void toPlayfield(int& x, int& y) const;

  private:
    void layout();
    // Scales the window rectangle r (inside area()) from the playfield.
    void scaleInto(const SDL_Rect& r);
    void push(int count, SDL_Rect* rects);
    // The union of the rectangles as pieces that do not overlap.
    void unite(int count, const SDL_Rect* rects);

    int fieldWidth;
    int fieldHeight;
    SDL_Surface* field = nullptr;
    SDL_Surface* target = nullptr;
    // The playfield this presenter made (none while it draws direct).
    SDL_Surface* ownField = nullptr;
    bool attached = false;
    bool fullscreen = false;
    SDL_Rect placed{0, 0, 0, 0};
    // 0 for the filter, else the whole-number scale.
    int wholeScale = 1;
    ScaleKernels::Taps tapsX;
    ScaleKernels::Taps tapsY;
    std::vector<SDL_Rect> pushed;
    std::vector<SDL_Rect> pieces;
    // Playfield rows filtered across, for one rectangle.
    std::vector<Uint32> across;
    std::vector<int> edges;
    std::vector<std::pair<int, int>> spans;
};
