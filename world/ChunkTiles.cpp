#include "ChunkTiles.h"

#include <algorithm>

namespace {

// Whether some run of row r lies in columns [a, b).
bool anyIn(const OpaqueRuns& runs, int r, int a, int b) {
    for (const OpaqueRuns::Run* run = runs.first(r); run != runs.last(r); ++run)
        if (run->begin < b && run->end > a)
            return true;
    return false;
}

// Whether one run covers columns [a, b) of row r; its pixel then.
bool oneRunCovers(const OpaqueRuns& runs, int r, int a, int b, Uint32& pixel) {
    for (const OpaqueRuns::Run* run = runs.first(r); run != runs.last(r); ++run)
        if (run->begin <= a && run->end >= b) {
            pixel = run->pixel;
            return true;
        } else if (run->end > a) {
            return false;
        }
    return false;
}

} // namespace

void ChunkTiles::build(const OpaqueRuns& runs, int width, int height) {
    rows = height;
    tiles.assign(static_cast<size_t>((width + tileWidth - 1) / tileWidth), Tile{});
    for (int t = 0; t < count(); ++t) {
        const int a = t * tileWidth, b = std::min(width, a + tileWidth);
        Tile& tile = tiles[static_cast<size_t>(t)];
        tile.top = 0;
        while (tile.top < height && !anyIn(runs, tile.top, a, b))
            ++tile.top;
        // Up from the bottom while one value fills the band.
        tile.bottom = height;
        Uint32 pixel = 0;
        if (height > 0 && oneRunCovers(runs, height - 1, a, b, pixel)) {
            tile.below = pixel;
            Uint32 same = 0;
            while (tile.bottom > 0 && oneRunCovers(runs, tile.bottom - 1, a, b, same) &&
                   same == pixel)
                --tile.bottom;
        }
        tile.bottom = std::max(tile.bottom, tile.top);
    }
}
