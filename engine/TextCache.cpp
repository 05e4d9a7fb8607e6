/*
 * Finds a text by font, open handle, colour and characters, and renders it only when no entry
 * matches. A counter raised at each call stamps the entry used, so the smallest stamp marks the
 * one to drop.
 */
#include "TextCache.h"

#include <SDL_ttf.h>

#include <algorithm>

#include "Font.h"

SDL_Surface* TextCache::render(Font* font, const char* text, Uint32 colour) {
    ++clock;
    for (Entry& e : entries)
        if (e.font == font && e.handle == font->handle && e.colour == colour && e.text == text) {
            e.used = clock;
            return e.surface.get();
        }
    SDL_Color c;
    // The colour is 0xRRGGBB: 0xFF8000 gives 255, 128, 0.
    c.r = static_cast<Uint8>((colour >> 16) & 0xFF);
    c.g = static_cast<Uint8>((colour >> 8) & 0xFF);
    c.b = static_cast<Uint8>(colour & 0xFF);
    c.unused = 0;
    SurfacePtr rendered(TTF_RenderText_Blended(font->handle, text, c));
    // Checked before the eviction, so a failed rendering costs no entry.
    if (!rendered)
        return nullptr;
    if (entries.size() >= capacity) {
        auto oldest =
            std::min_element(entries.begin(), entries.end(),
                             [](const Entry& a, const Entry& b) { return a.used < b.used; });
        entries.erase(oldest);
    }
    entries.push_back(Entry{font, font->handle, colour, text, std::move(rendered), clock});
    return entries.back().surface.get();
}
