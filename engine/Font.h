#pragma once
#include <SDL_ttf.h>

#include <memory>
#include <string>

#include "DataFile.h"

// One cached font: a path and a point size, open once TrueType is ready.
class Font {
  public:
    Font(const char* path, int pointSize);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Opens the font from a copy of its file, if it is a regular file (a
    // FIFO must not block); handle stays none when that fails. Bytes read
    // for another size of the same file are shared, not read again.
    void open(std::shared_ptr<const DataFile> bytes = nullptr);

    TTF_Font* handle = nullptr;
    std::string path;
    int pointSize;
    // The file's bytes, which SDL_ttf reads for as long as the font is open.
    std::shared_ptr<const DataFile> data;
};
