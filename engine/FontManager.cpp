/*
 * Caches fonts by path and point size, so a repeated request returns the same Font, even one that
 * failed to open. Until openPendingFonts runs, requests only add closed entries; it opens those
 * and lets later requests open at once.
 */
#include "FontManager.h"

#include <cstdio>

FontManager::FontManager() {
    fontEntries.reserve(capacity);
}

FontManager::~FontManager() {
    for (const auto& font : fontEntries)
        if (font->handle) {
            std::printf("Free font: %d point %s\n", font->pointSize, font->path.c_str());
            // Closed while the entry still holds the bytes SDL_ttf reads.
            TTF_CloseFont(font->handle);
            font->handle = nullptr;
        }
    std::fflush(stdout);
}

Font* FontManager::getFont(const char* path, int pointSize) {
    if (!path)
        path = "";
    for (const auto& font : fontEntries)
        if (font->pointSize == pointSize && font->path == path)
            return font.get();
    // With 20 fonts held, the 21st raises the capacity to 30.
    if (fontCount() + 1 > capacity) {
        capacity += 10;
        fontEntries.reserve(capacity);
    }
    // Each Font is allocated on its own, so pointers handed out survive the vector's growth.
    fontEntries.push_back(std::make_unique<Font>(path, pointSize));
    Font* font = fontEntries.back().get();
    if (fontsReady)
        font->open(bytesOf(font->path));
    if (!font->handle) {
        // Also for fonts put aside until TrueType is ready.
        std::printf("Font loading failed.\n");
        std::fflush(stdout);
    }
    return font;
}

void FontManager::openPendingFonts() {
    fontsReady = true;
    for (const auto& font : fontEntries)
        if (!font->handle)
            font->open(bytesOf(font->path));
}

std::shared_ptr<const DataFile> FontManager::bytesOf(const std::string& path) const {
    for (const auto& font : fontEntries)
        if (font->handle && font->data && font->path == path)
            return font->data;
    return nullptr;
}
