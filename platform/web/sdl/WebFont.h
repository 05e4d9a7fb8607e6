#pragma once
#include <SDL.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

// A TrueType font at one size, rasterised with stb_truetype and laid out as
// SDL_ttf 2.0 lays out text: em size = point size in pixels, height =
// ascent - descent + 1, advances whole pixels, Latin-1 text, no kerning.
// Blended text is a 0xAARRGGBB surface whose alpha is the coverage.
class WebFont {
  public:
    static std::unique_ptr<WebFont> open(const char* path, int pointSize);
    // Over the font file's bytes, which it keeps.
    static std::unique_ptr<WebFont> fromBytes(std::vector<unsigned char> bytes, int pointSize);
    ~WebFont();
    WebFont(const WebFont&) = delete;
    WebFont& operator=(const WebFont&) = delete;

    bool size(const char* text, int* width, int* height);
    SDL_Surface* renderBlended(const char* text, SDL_Color colour);

  private:
    struct Glyph {
        bool made = false;
        int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
        int width = 0, height = 0;
        std::vector<Uint8> coverage;
    };
    WebFont() = default;
    const Glyph& glyph(unsigned char c);
    // Left edge, total width; false for an empty text.
    bool measure(const char* text, int& left, int& width);

    std::vector<unsigned char> data;
    struct Info;
    std::unique_ptr<Info> info;
    float scale = 0;
    int ascent = 0;
    int descent = 0;
    std::array<Glyph, 256> glyphs;
};
