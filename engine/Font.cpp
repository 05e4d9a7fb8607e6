/*
 * Opens a font from bytes in memory, shared or freshly read, and keeps them only if opening
 * succeeds.
 */
#include "Font.h"

Font::Font(const char* path, int pointSize) : path(path ? path : ""), pointSize(pointSize) {}

void Font::open(std::shared_ptr<const DataFile> bytes) {
    std::shared_ptr<const DataFile> file = std::move(bytes);
    if (!file) {
        auto fresh = std::make_shared<DataFile>();
        if (!fresh->read(path))
            return;
        file = std::move(fresh);
    }
    SDL_RWops* source = file->rwops();
    // The 1 makes SDL_ttf close the RWops itself.
    handle = source ? TTF_OpenFontRW(source, 1, pointSize) : nullptr;
    if (handle)
        data = std::move(file);
}
