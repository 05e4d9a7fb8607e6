#pragma once
#include <SDL.h>

#include <vector>

// The window of the page: the game draws into a plain 32-bit surface, and
// the rectangles it updates are copied, as RGBA, onto the page's canvas.
class WebScreen {
  public:
    static SDL_Surface* open(int width, int height);
    static SDL_Surface* surface() { return screen; }
    static void update(int count, const SDL_Rect* rects);

  private:
    static SDL_Surface* screen;
    static std::vector<Uint32> pixels;
    static std::vector<Uint8> rgba;
};
