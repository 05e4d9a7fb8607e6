#pragma once
#include <SDL.h>

// FastBlit's row loops, each giving SDL's bytes for one kind of blit onto a
// 0x00RRGGBB row (SSE2 where the build has it, plain C++ elsewhere); which
// of them may stand in for SDL is FastBlit's check.
class BlitRows {
  public:
    // What an opaque pixel keeps of the target: its top byte under the
    // classic SDL 1.2, nothing under SDL2 (sdl12-compat), which writes the
    // source's alpha there too. The check against the SDL in use sets it.
    static inline Uint32 opaqueKeeps = 0xFF000000u;

    // Pixels of a 0xAARRGGBB source with alpha 0 or 255 only: an opaque one
    // replaces the colour (and the top byte as opaqueKeeps says), a
    // transparent one leaves the target alone. Stops at the first pixel with
    // any other alpha; returns how many pixels it did.
    static int copyClearOrOpaque(const Uint32* __restrict source, Uint32* __restrict target,
                                 int count);
    // SDL's blend of 0xAABBGGRR picture pixels, the target's top byte cleared.
    static void blendPictureRow(const Uint32* __restrict source, Uint32* __restrict target,
                                int count);
    // SDL's blend of 0x00RRGGBB pixels by one alpha a, the top byte set.
    static void blendSurfaceRow(const Uint32* __restrict source, Uint32* __restrict target,
                                int count, Uint32 a);
    // SDL's per-pixel alpha blend of 0xAARRGGBB pixels (texts), the target's
    // top byte kept.
    static void blendTextRow(const Uint32* __restrict source, Uint32* __restrict target, int count);
    // A run of one opaque pixel: its colour replaces the target's, whose top
    // byte stays as opaqueKeeps says (else it is the pixel's).
    static void fillOpaque(Uint32* target, int count, Uint32 pixel);
};
