#pragma once
#include <SDL.h>

#include <vector>

#include "OpaqueRuns.h"

// Per band of columns of a sea-floor chunk, the rows within which its
// pixels vary: above `top` every pixel of the band is clear, and from
// `bottom` down every one is `below` (the floor's body). Between two places
// of a layer, only rows between those bounds can differ.
class ChunkTiles {
  public:
    static constexpr int tileWidth = 32;
    struct Tile {
        int top = 0;
        int bottom = 0;
        Uint32 below = 0;
    };
    // From the chunk's runs (rows of width columns, height rows).
    void build(const OpaqueRuns& runs, int width, int height);
    const Tile& at(int t) const { return tiles[static_cast<size_t>(t)]; }
    int count() const { return static_cast<int>(tiles.size()); }
    int height() const { return rows; }

  private:
    std::vector<Tile> tiles;
    int rows = 0;
};
