// Fuzzes picture loading: any bytes are loaded as SDL_image would load a
// class picture (IMG_Load_RW from memory, then the game's conversion to its
// 32-bit layout), and what loads goes through the pixel collision test
// against a fixed 32-bit picture at offsets that cover its corners, edges
// and inside, at steps 1 and 2. The sanitizers catch any read outside.
// Pictures over the game's size bound are refused first, as the game does.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "DataFile.h"
#include "GameObject.h"
#include "ImageSurface.h"
#include "PictureBound.h"

// A picture header may claim more memory than there is; loading must then
// fail, as it does without the sanitizer, not end the run.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

SDL_Surface* fixedPicture() {
    static SDL_Surface* picture = [] {
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 30, 32, 0x000000FFu, 0x0000FF00u,
                                              0x00FF0000u, 0xFF000000u);
        if (!s)
            std::abort();
        // Solid, clear and faint pixels mixed, so both reads of the test run.
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                Uint32 alpha = (x + y) % 3 == 0 ? 0 : ((x * 7 + y) % 5 == 0 ? 1 : 255);
                static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = (alpha << 24) | 0x336699u;
            }
        return s;
    }();
    return picture;
}

bool inGameLayout(const SDL_Surface* s) {
    return s->format->BytesPerPixel == 4 && s->format->Amask == 0xFF000000u &&
           !(s->flags & SDL_SRCCOLORKEY);
}

} // namespace

// SDL_image opens its format libraries for every load unless they are kept
// open; kept open here, as a game that loads many pictures would.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG | IMG_INIT_TIF);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The game's own bound: what it refuses is never decoded.
    if (!PictureBound::allows(data, size))
        return 0;
    SDL_RWops* source = DataFile::rwopsOver(data, size);
    if (!source)
        return 0;
    SDL_Surface* picture = ImageSurface::toPictureLayout(IMG_Load_RW(source, 1));
    if (!picture)
        return 0;
    if (!inGameLayout(picture))
        std::abort();
    SDL_Surface* fixed = fixedPicture();
    const int offsets[][2] = {{0, 0},
                              {-fixed->w + 1, -fixed->h + 1},
                              {picture->w - 1, picture->h - 1},
                              {picture->w / 2, picture->h / 2},
                              {-3, picture->h / 3},
                              {picture->w - fixed->w, 0}};
    for (const auto& at : offsets)
        for (int step : {1, 2}) {
            pixelsCollide(step, picture, fixed, 0, 0, at[0], at[1]);
            pixelsCollide(step, fixed, picture, at[0], at[1], 0, 0);
            // The flare's form: a given width no wider than the picture.
            pixelsCollide(step, picture, fixed, 0, 0, picture->w, at[0], at[1], 26);
        }
    SDL_FreeSurface(picture);
    return 0;
}
