#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <string>
#include <vector>

#include "SurfaceDeleter.h"

class Font;

// The last texts rendered, kept so that a text drawn again the next pass
// (the status bar's points, record and time) is blitted, not rendered
// anew. Rendering is deterministic, so the pixels are the same either way.
class TextCache {
  public:
    static constexpr std::size_t capacity = 16;

    // The rendered text, rendering it on a miss (the oldest entry makes
    // room); none when the font cannot render it. Valid until the next call.
    SDL_Surface* render(Font* font, const char* text, Uint32 colour);

  private:
    struct Entry {
        Font* font;
        // A font opened again is another font.
        TTF_Font* handle;
        Uint32 colour;
        std::string text;
        SurfacePtr surface;
        unsigned long long used;
    };
    std::vector<Entry> entries;
    unsigned long long clock = 0;
};
