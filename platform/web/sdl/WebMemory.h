#pragma once
#include <cstddef>

// The page's memcpy. Emscripten's own hands every copy of 512 bytes or more
// to JavaScript, a call out of WebAssembly for each row the game copies
// (the erase of each pass alone makes some thousands of them); this one
// copies sixteen bytes at a time and stays in WebAssembly.
class WebMemory {
  public:
    static void* copy(void* to, const void* from, std::size_t count);
};
