#pragma once
#include <SDL.h>

#include <vector>

// The runs of equal opaque pixels in every row of a 0xAARRGGBB surface whose
// pixels are all clear (alpha 0) or opaque (alpha 255), as a terrain chunk
// is (two colours): a blit can fill the runs and skip the clear rest without
// reading the surface at all. Built once the surface's pixels are final;
// whoever changes them afterwards clears it.
class OpaqueRuns {
  public:
    struct Run {
        int begin, end; // columns [begin, end)
        Uint32 pixel;   // every pixel of the run
    };
    // Reads the surface's rows. False, and nothing kept, when the layout is
    // another or some pixel is partly transparent.
    bool build(const SDL_Surface* surface);
    void clear();
    bool built() const { return !rowStarts.empty(); }
    // The runs of row r: [first, last).
    const Run* first(int r) const { return runs.data() + rowStarts[r]; }
    const Run* last(int r) const { return runs.data() + rowStarts[r + 1]; }
    // The surface it was last built from, whether or not it could be.
    const SDL_Surface* of() const { return surface; }
    // Changes whenever it is built or cleared, and only then (a moved or
    // swapped one keeps its own).
    unsigned made() const { return madeAs; }

  private:
    static unsigned builds;
    unsigned madeAs = 0;
    const SDL_Surface* surface = nullptr;
    std::vector<int> rowStarts;
    std::vector<Run> runs;
};
