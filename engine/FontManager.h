#pragma once
#include "Font.h"

// The engine's font cache. Owns every Font it hands out.
class FontManager {
  public:
    FontManager();
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    Font* getFont(const char* path, int pointSize);
    void openPendingFonts();

    int fontCount = 0;
    int fontCapacity = 20;
    Font** fontEntries = nullptr;
    bool fontsReady = false;
};
