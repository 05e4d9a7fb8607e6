#pragma once
#include <memory>
#include <string>
#include <vector>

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

    int fontCount() const { return static_cast<int>(fontEntries.size()); }
    // Room kept for fonts: 20 at first, ten more whenever it is full.
    int fontCapacity() const { return capacity; }
    // The cached fonts in the order of their first request.
    Font* fontEntry(int index) const { return fontEntries.at(index).get(); }

  private:
    // The bytes of an open font of that file, if any.
    std::shared_ptr<const DataFile> bytesOf(const std::string& path) const;

    std::vector<std::unique_ptr<Font>> fontEntries;
    int capacity = 20;
    bool fontsReady = false;
};
