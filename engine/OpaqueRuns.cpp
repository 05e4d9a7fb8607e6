/*
 * Cuts each row of a surface into runs of one opaque colour, kept back to back in a single vector
 * with rowStarts marking where each row begins.
 */
#include "OpaqueRuns.h"

bool OpaqueRuns::build(const SDL_Surface* s) {
    clear();
    surface = s;
    if (!s || !s->pixels || s->format->BytesPerPixel != 4 || s->format->Amask != 0xFF000000u)
        return false;
    rowStarts.reserve(static_cast<size_t>(s->h) + 1);
    for (int r = 0; r < s->h; ++r) {
        rowStarts.push_back(static_cast<int>(runs.size()));
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                          static_cast<size_t>(r) * s->pitch);
        int x = 0;
        while (x < s->w) {
            // Skips the clear pixels, then takes the opaque ones.
            while (x < s->w && (row[x] >> 24) == 0)
                ++x;
            const int begin = x;
            while (x < s->w && (row[x] >> 24) == 0xFF && row[x] == row[begin])
                ++x;
            if (x > begin) {
                // Opaque pixels A A B give [0, 2) and then [2, 3), as a change of colour ends a
                // run.
                runs.push_back({begin, x, row[begin]});
                continue;
            }
            // No run began here, so x is at the row's end or on a partly transparent pixel.
            if (x < s->w && (row[x] >> 24) != 0) {
                rowStarts.clear();
                runs.clear();
                return false;
            }
        }
    }
    // One closing entry lets last read rowStarts[r + 1] for the bottom row too.
    rowStarts.push_back(static_cast<int>(runs.size()));
    return true;
}

unsigned OpaqueRuns::builds = 0;

void OpaqueRuns::clear() {
    // Every new content gets a number no other ever had.
    madeAs = ++builds;
    surface = nullptr;
    rowStarts.clear();
    runs.clear();
}
