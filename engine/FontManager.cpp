#include "FontManager.h"

#include <cstdio>

FontManager::FontManager() : fontEntries(new Font*[20]()) {}

FontManager::~FontManager() {
    for (int i = 0; i < fontCount; ++i) {
        Font* font = fontEntries[i];
        if (font->handle) {
            std::printf("Free font: %d point %s\n", font->pointSize, font->path.c_str());
            TTF_CloseFont(font->handle);
        }
        delete font;
    }
    delete[] fontEntries;
    std::fflush(stdout);
}

Font* FontManager::getFont(const char* path, int pointSize) {
    if (!path)
        path = "";
    for (int i = 0; i < fontCount; ++i) {
        Font* font = fontEntries[i];
        if (font->pointSize == pointSize && font->path == path)
            return font;
    }
    if (fontCount + 1 > fontCapacity) {
        Font** grown = new Font*[fontCapacity + 10]();
        for (int i = 0; i < fontCapacity; ++i)
            grown[i] = fontEntries[i];
        delete[] fontEntries;
        fontEntries = grown;
        fontCapacity += 10;
    }
    Font* font = new Font(path, pointSize);
    if (fontsReady)
        font->open();
    fontEntries[fontCount++] = font;
    if (!font->handle) {
        // Also for fonts put aside until TrueType is ready.
        std::printf("Font loading failed.\n");
        std::fflush(stdout);
    }
    return font;
}

void FontManager::openPendingFonts() {
    fontsReady = true;
    for (int i = 0; i < fontCount; ++i) {
        if (!fontEntries[i]->handle)
            fontEntries[i]->open();
    }
}
