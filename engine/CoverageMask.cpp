#include "CoverageMask.h"

#include <algorithm>

namespace {

// Beyond this (a surface of about 4000 x 4000) drawing straight is cheaper
// than clearing and scanning the mask.
constexpr std::size_t largestMaskWords = 1 << 18;

constexpr std::uint64_t all = ~std::uint64_t{0};

// Transposes a 64 x 64 bit matrix in place: bit c of a[r] trades places
// with bit r of a[c]. Swaps ever smaller blocks across the diagonal.
void transpose(std::uint64_t a[64]) {
    std::uint64_t m = 0x00000000FFFFFFFFull;
    for (int j = 32; j != 0; j >>= 1, m ^= m << j) {
        for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
            const std::uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
            a[k] ^= t << j;
            a[k | j] ^= t;
        }
    }
}

} // namespace

bool CoverageMask::begin(SDL_Surface* target, int x1, int y1, int x2, int y2) {
    surface = nullptr;
    if (!target || !target->pixels)
        return false;
    rowLength = target->pitch / 4;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, rowLength - 1);
    y2 = std::min(y2, target->h - 1);
    if (x1 > x2 || y1 > y2)
        return false;
    left = x1;
    top = y1;
    columns = x2 - x1 + 1;
    rows = y2 - y1 + 1;
    wordsPerColumn = (rows + 63) / 64;
    wordsPerRow = (columns + 63) / 64;
    const std::size_t words = static_cast<std::size_t>(wordsPerColumn) * columns;
    if (words > largestMaskWords)
        return false;
    byColumn.assign(words, 0);
    // One band of rows at a time.
    byRow.resize(static_cast<std::size_t>(wordsPerRow) * 64);
    nextBand = 0;
    surface = target;
    return true;
}

bool CoverageMask::finish(Uint32 colour, int bands) {
    if (!surface)
        return true;
    for (; nextBand < wordsPerColumn && bands != 0; ++nextBand, --bands)
        writeBand(nextBand, colour);
    if (nextBand < wordsPerColumn)
        return false;
    surface = nullptr;
    return true;
}

void CoverageMask::writeBand(int band, Uint32 colour) {
    // Columns to rows, 64 x 64 bits at a time.
    std::uint64_t block[64];
    const int bandRows = std::min(64, rows - band * 64);
    for (int group = 0; group < wordsPerRow; ++group) {
        const int groupColumns = std::min(64, columns - group * 64);
        std::uint64_t any = 0;
        for (int j = 0; j < groupColumns; ++j) {
            block[j] = byColumn[static_cast<std::size_t>(group * 64 + j) * wordsPerColumn + band];
            any |= block[j];
        }
        std::uint64_t* out = byRow.data() + group;
        if (any == 0) {
            for (int i = 0; i < bandRows; ++i)
                out[static_cast<std::size_t>(i) * wordsPerRow] = 0;
            continue;
        }
        std::fill(block + groupColumns, block + 64, 0);
        transpose(block);
        for (int i = 0; i < bandRows; ++i)
            out[static_cast<std::size_t>(i) * wordsPerRow] = block[i];
    }
    // Each row's runs of marked pixels, filled.
    for (int i = 0; i < bandRows; ++i) {
        const int r = band * 64 + i;
        const std::uint64_t* row = byRow.data() + static_cast<std::size_t>(i) * wordsPerRow;
        Uint32* pixels = static_cast<Uint32*>(surface->pixels) +
                         static_cast<std::size_t>(top + r) * rowLength + left;
        int word = 0;
        std::uint64_t pending = row[0];
        for (;;) {
            // The next marked pixel...
            while (pending == 0) {
                if (++word == wordsPerRow)
                    break;
                pending = row[word];
            }
            if (pending == 0)
                break;
            const int start = word * 64 + __builtin_ctzll(pending);
            // ...and the first unmarked one after it.
            std::uint64_t gaps = ~row[word] & (all << (start & 63));
            while (gaps == 0 && ++word < wordsPerRow)
                gaps = ~row[word];
            const int end =
                gaps == 0 ? columns : std::min(word * 64 + __builtin_ctzll(gaps), columns);
            std::fill(pixels + start, pixels + end, colour);
            if (end >= columns)
                break;
            pending = row[word] & (all << (end & 63));
        }
    }
}
