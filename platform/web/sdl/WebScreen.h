#pragma once
#include <SDL.h>

#include <vector>

// The window of the page: the game draws into a plain 32-bit surface, and
// the rectangles it updates are copied, as RGBA, onto the page's canvas:
// only from the first row of each rectangle that changed since it was last
// put there, so a picture that stays the same puts nothing on the canvas.
class WebScreen {
  public:
    static SDL_Surface* open(int width, int height);
    static SDL_Surface* surface() { return screen; }
    static void update(int count, const SDL_Rect* rects);

    // A row of 0x00RRGGBB pixels as RGBA bytes (0xAABBGGRR words on the
    // little-endian page), written over the row's previous RGBA; true when
    // any pixel changed.
    static bool convertRow(const Uint32* from, Uint32* to, int count);
    // The same without comparing.
    static void copyRow(const Uint32* from, Uint32* to, int count);

  private:
    static SDL_Surface* screen;
    static std::vector<Uint32> pixels;
    // What the canvas shows, as RGBA.
    static std::vector<Uint32> rgba;
    // Each row's span over the rectangles of one update.
    static std::vector<int> spanFrom;
    static std::vector<int> spanTo;
    // Each row's changed columns, from the leftmost to the rightmost.
    static std::vector<int> changedFrom;
    static std::vector<int> changedTo;
    // Whether no two of the rectangles share a pixel.
    static bool disjoint(int count, const SDL_Rect* rects);
};
