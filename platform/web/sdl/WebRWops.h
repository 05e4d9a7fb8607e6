#pragma once
#include <SDL.h>

#include <cstdio>
#include <vector>

// SDL 1.2's data sources for the page: a FILE* and a block of memory, read,
// written and sought as SDL's own are (a seek stays inside the block; a
// constant block refuses writes). The page's picture, font and sound
// loaders read whole sources through readAll.
class WebRWops {
  public:
    static SDL_RWops* fromFile(const char* path, const char* mode);
    static SDL_RWops* fromFP(std::FILE* file, bool autoclose);
    static SDL_RWops* fromMem(void* memory, int size);
    static SDL_RWops* fromConstMem(const void* memory, int size);
    static SDL_RWops* alloc();
    static void free(SDL_RWops* source);

    // From the present position to the end; false when a read failed.
    static bool readAll(SDL_RWops* source, std::vector<unsigned char>& bytes);
};
