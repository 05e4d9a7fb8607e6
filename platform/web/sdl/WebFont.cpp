/*
 * Turns text into pixel sizes and blended surfaces, using a TrueType font held in memory. Opening
 * a file only gathers its bytes; fromBytes then fixes the scale, ascent and descent that all later
 * layout relies on. Sizing and rendering both take their width from measure, so a surface is as
 * wide as the size reported for the same text. Glyphs are rasterised at their first use and kept
 * in a table indexed by character code.
 */
#include "WebFont.h"

#include <cmath>
#include <cstdio>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "WebVideo.h"

struct WebFont::Info {
    stbtt_fontinfo font;
};

// Defined here because the unique_ptr can delete Info only where that type is complete.
WebFont::~WebFont() = default;

std::unique_ptr<WebFont> WebFont::open(const char* path, int pointSize) {
    if (!path)
        return nullptr;
    std::FILE* file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    return fromBytes(std::move(bytes), pointSize);
}

std::unique_ptr<WebFont> WebFont::fromBytes(std::vector<unsigned char> bytes, int pointSize) {
    if (bytes.empty() || pointSize <= 0)
        return nullptr;
    std::unique_ptr<WebFont> font(new WebFont());
    // Moved into the object before stbtt_InitFont, which keeps a pointer to these bytes: they must
    // not change or move while the font lives.
    font->data = std::move(bytes);
    font->info = std::make_unique<Info>();
    const int offset = stbtt_GetFontOffsetForIndex(font->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font->info->font, font->data.data(), offset))
        return nullptr;
    font->scale = stbtt_ScaleForMappingEmToPixels(&font->info->font, static_cast<float>(pointSize));
    int ascender, descender, gap;
    stbtt_GetFontVMetrics(&font->info->font, &ascender, &descender, &gap);
    // Rounded up, as SDL_ttf rounds FreeType's scaled metrics.
    font->ascent = static_cast<int>(std::ceil(ascender * font->scale));
    // The descender is normally negative, so rounding up brings it nearer zero: -4.6 becomes -4,
    // and with an ascent of 15 the height is 15 + 4 + 1 = 20.
    font->descent = static_cast<int>(std::ceil(descender * font->scale));
    return font;
}

// The reference points into a fixed array, so it stays valid while further glyphs are made.
const WebFont::Glyph& WebFont::glyph(unsigned char c) {
    Glyph& g = glyphs[c];
    if (g.made)
        return g;
    // Set even if no bitmap follows, so a space is not looked up again each time.
    g.made = true;
    int advance, bearing;
    stbtt_GetCodepointHMetrics(&info->font, c, &advance, &bearing);
    g.advance = static_cast<int>(std::lround(advance * scale));
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&info->font, c, scale, scale, &x0, &y0, &x1, &y1);
    g.width = x1 > x0 ? x1 - x0 : 0;
    g.height = y1 > y0 ? y1 - y0 : 0;
    g.minX = x0;
    g.maxX = x0 + g.width;
    // stb_truetype counts y downwards from the baseline and these fields count upwards: a box from
    // -12 to 3 gives maxY 12 and minY -3.
    g.maxY = -y0;
    g.minY = -y1;
    if (g.width && g.height) {
        g.coverage.assign(static_cast<size_t>(g.width) * g.height, 0);
        stbtt_MakeCodepointBitmap(&info->font, g.coverage.data(), g.width, g.height, g.width, scale,
                                  scale, c);
    }
    return g;
}

// Walks the pen along the text, keeping the furthest edges reached. Both start at 0, so left is
// never positive. One glyph with minX -1, maxX 11 and advance 10 gives left -1 and width 12.
bool WebFont::measure(const char* text, int& left, int& width) {
    int minX = 0, maxX = 0, x = 0;
    for (const char* p = text; *p; ++p) {
        const Glyph& g = glyph(static_cast<unsigned char>(*p));
        if (x + g.minX < minX)
            minX = x + g.minX;
        const int right = x + (g.advance > g.maxX ? g.advance : g.maxX);
        if (right > maxX)
            maxX = right;
        x += g.advance;
    }
    left = minX;
    width = maxX - minX;
    return *text != 0;
}

bool WebFont::size(const char* text, int* width, int* height) {
    if (!text)
        return false;
    int left = 0, w = 0;
    measure(text, left, w);
    if (width)
        *width = w;
    if (height)
        *height = ascent - descent + 1;
    return true;
}

SDL_Surface* WebFont::renderBlended(const char* text, SDL_Color colour) {
    int left = 0, width = 0;
    if (!text || !measure(text, left, width) || width <= 0)
        return nullptr;
    const int height = ascent - descent + 1;
    SDL_Surface* s = WebVideo::createSurface(0, width, height, 32, 0x00FF0000u, 0x0000FF00u,
                                             0x000000FFu, 0xFF000000u);
    if (!s)
        return nullptr;
    const Uint32 rgb = (Uint32(colour.r) << 16) | (Uint32(colour.g) << 8) | colour.b;
    // Shifts the pen so that the leftmost pixel measured falls in column 0.
    int x = -left;
    for (const char* p = text; *p; ++p) {
        const Glyph& g = glyph(static_cast<unsigned char>(*p));
        const int top = ascent - g.maxY;
        for (int row = 0; row < g.height; ++row) {
            const int y = top + row;
            // Parts of a glyph above the ascent or below the last row are cut off, as the height
            // comes from the font and not from the text.
            if (y < 0 || y >= height)
                continue;
            Uint32* line = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
            for (int col = 0; col < g.width; ++col) {
                const int px = x + g.minX + col;
                const Uint32 a = g.coverage[static_cast<size_t>(row) * g.width + col];
                if (px < 0 || px >= width || !a)
                    continue;
                // Overlapping glyphs keep the stronger coverage.
                if ((line[px] >> 24) < a)
                    line[px] = rgb | (a << 24);
            }
        }
        x += g.advance;
    }
    return s;
}
