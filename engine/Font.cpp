/*
 * Reads a font's whole file into memory and opens it from there, keeping the bytes only on
 * success.
 */
#include "Font.h"

Font::Font(const char* path, int pointSize) : path(path ? path : ""), pointSize(pointSize) {}

void Font::open() {
    auto file = std::make_unique<DataFile>();
    if (!file->read(path))
        return;
    SDL_RWops* source = file->rwops();
    handle = source ? TTF_OpenFontRW(source, 1, pointSize) : nullptr;
    if (handle)
        data = std::move(file);
}
