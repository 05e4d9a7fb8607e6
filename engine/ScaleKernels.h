#pragma once
#include <SDL.h>

#include <vector>

// The presenter's pixel loops, apart from its layout and bookkeeping: the
// whole-number repeat and the bilinear filter's two passes, each in SSE2,
// SSSE3 or AVX2 as the processor allows (plain C++ elsewhere, as on the
// page), all to the same bytes.
class ScaleKernels {
  public:
    // One axis of the bilinear filter: for each window pixel, the first
    // source pixel and the second one's weight out of 256.
    struct Taps {
        std::vector<int> first;
        std::vector<int> weight;
        // weight, four times over per window pixel (one per channel).
        std::vector<Uint16> lanes;
        // The shuffle that picks four window pixels' taps (x only).
        std::vector<Uint8> masks;
    };
    static void makeTaps(Taps& taps, int source, int scaled);
    // Window pixels x1 to x2 of a row at the whole-number scale k.
    static void repeatRow(const Uint32* in, Uint32* out, int x1, int x2, int k);
    // Window columns x1 to x2 of one source row of sourceWidth pixels,
    // filtered across by tapsX, into out from its start.
    static void filterAcross(const Taps& tapsX, int sourceWidth, const Uint32* in, Uint32* out,
                             int x1, int x2);
    // Two filtered rows mixed, the second by weight out of 256.
    static void mixRows(const Uint32* top, const Uint32* bottom, Uint32* out, int width,
                        int weight);
};
