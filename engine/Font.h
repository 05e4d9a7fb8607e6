#pragma once
#include <SDL_ttf.h>
#include <string>

// One cached font: a path and a point size, open once TrueType is ready.
class Font {
  public:
    Font(const char* path, int pointSize);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    TTF_Font* handle = nullptr;
    std::string path;
    int pointSize;
};
