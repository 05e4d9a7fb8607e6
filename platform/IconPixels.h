#pragma once
#include <cstddef>
#include <vector>

// A window icon's pixels, from PNG pictures in memory: the same on every
// desktop platform (SDL_image decodes them), for each one's WindowIdentity.
class IconPixels {
  public:
    // A picture in PNG form, held in memory.
    struct Png {
        const unsigned char* data;
        std::size_t size;
    };

    // Width, height, then one 0xAARRGGBB value a pixel, row by row, for
    // each picture that decodes (_NET_WM_ICON's layout).
    static std::vector<unsigned long> of(const std::vector<Png>& pictures);
};
