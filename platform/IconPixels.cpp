/*
 * Decodes PNG pictures from memory and appends each to one flat list as width, height and pixels.
 * One that fails to decode adds nothing, so the list stays readable from block to block.
 */
#include "IconPixels.h"

#include <SDL.h>
#include <SDL_image.h>

std::vector<unsigned long> IconPixels::of(const std::vector<Png>& pictures) {
    std::vector<unsigned long> data;
    for (const Png& png : pictures) {
        // The final 1 has SDL_image close the memory stream, on failure too.
        SDL_Surface* decoded =
            IMG_Load_RW(SDL_RWFromConstMem(png.data, static_cast<int>(png.size)), 1);
        if (!decoded)
            continue;
        SDL_Surface* argb = SDL_CreateRGBSurface(SDL_SWSURFACE, decoded->w, decoded->h, 32,
                                                 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
        if (argb) {
            // Copied as they are, alpha included, not blended.
            SDL_SetAlpha(decoded, 0, SDL_ALPHA_OPAQUE);
            SDL_BlitSurface(decoded, nullptr, argb, nullptr);
            data.push_back(static_cast<unsigned long>(argb->w));
            data.push_back(static_cast<unsigned long>(argb->h));
            SDL_LockSurface(argb);
            for (int y = 0; y < argb->h; ++y) {
                // Rows are found by pitch, in bytes, since a row may be padded beyond its pixels.
                const Uint32* row = reinterpret_cast<const Uint32*>(
                    static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
                for (int x = 0; x < argb->w; ++x)
                    data.push_back(row[x]);
            }
            SDL_UnlockSurface(argb);
            SDL_FreeSurface(argb);
        }
        SDL_FreeSurface(decoded);
    }
    return data;
}
