#pragma once
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// One bit per pixel of a rectangle of a 32-bit surface. A shape made of many
// columns (a polygon's ears) is gathered here, column by column, where each
// column's bits lie together and stay in the cache; the bits are then turned
// into rows and written into the surface in runs: the same pixels in the
// same colour for a fraction of the memory traffic.
class CoverageMask {
  public:
    // Covers the pixels [x1, x2] x [y1, y2] of the target, cut to the
    // target's rows (pitch / 4 pixels long) and height. False when nothing
    // of it lies on the target or it would take more memory than it saves.
    bool begin(SDL_Surface* target, int x1, int y1, int x2, int y2);
    // Marks column x from row y1 to row y2 inclusive, cut to the target;
    // false (nothing marked) when part of it lies beyond the covered
    // rectangle while on the target, so that the caller writes it itself.
    inline bool mark(int x, int y1, int y2);
    // Marks columns x0 to x0 + n - 1, all within the covered columns, column
    // k from row tops[k] to row bottoms[k]; false when some column reached
    // beyond the covered rows while on the target (the caller then goes
    // through the block again with mark, which marks nothing twice).
    inline bool markBlock(int x0, int n, const int* tops, const int* bottoms);
    bool coversColumns(int x0, int n) const { return x0 >= left && x0 + n <= left + columns; }
    // Writes the marked pixels of the next `bands` bands of 64 rows (all
    // when negative) in `colour`, top down; once every band is written the
    // mask forgets them and is no longer active. True then, or when it was
    // not active.
    bool finish(Uint32 colour, int bands = -1);
    bool active() const { return surface != nullptr; }
    SDL_Surface* target() const { return surface; }

  private:
    static constexpr std::uint64_t allBits = ~std::uint64_t{0};
    // Sets the bits of rows from to to (inclusive, counted from `top`) in
    // one column's words.
    inline void setRows(std::uint64_t* column, int from, int to);
    // Writes the marked pixels of rows band * 64 to band * 64 + 63.
    void writeBand(int band, Uint32 colour);
    SDL_Surface* surface = nullptr;
    int left = 0, top = 0, columns = 0, rows = 0;
    int wordsPerColumn = 0, wordsPerRow = 0;
    int nextBand = 0;
    int rowLength = 0;
    std::vector<std::uint64_t> byColumn;
    std::vector<std::uint64_t> byRow;
};

inline void CoverageMask::setRows(std::uint64_t* column, int from, int to) {
    const int firstWord = from >> 6;
    const int lastWord = to >> 6;
    const std::uint64_t head = allBits << (from & 63);
    const std::uint64_t tail = allBits >> (63 - (to & 63));
    if (firstWord == lastWord) {
        column[firstWord] |= head & tail;
        return;
    }
    column[firstWord] |= head;
    for (int w = firstWord + 1; w < lastWord; ++w)
        column[w] = allBits;
    column[lastWord] |= tail;
}

inline bool CoverageMask::mark(int x, int y1, int y2) {
    if (x < 0 || x >= rowLength)
        return true;
    y1 = std::max(y1, 0);
    y2 = std::min(y2, surface->h - 1);
    if (y1 > y2)
        return true;
    if (x < left || x >= left + columns || y1 < top || y2 >= top + rows)
        return false;
    std::uint64_t* column = byColumn.data() + static_cast<std::size_t>(x - left) * wordsPerColumn;
    setRows(column, y1 - top, y2 - top);
    return true;
}

inline bool CoverageMask::markBlock(int x0, int n, const int* tops, const int* bottoms) {
    const int lastRow = surface->h - 1;
    const int end = top + rows;
    bool whole = true;
    std::uint64_t* column = byColumn.data() + static_cast<std::size_t>(x0 - left) * wordsPerColumn;
    for (int k = 0; k < n; ++k, column += wordsPerColumn) {
        const int y1 = std::max(tops[k], 0);
        const int y2 = std::min(bottoms[k], lastRow);
        if (y1 > y2)
            continue;
        if (y1 < top || y2 >= end) {
            whole = false;
            continue;
        }
        setRows(column, y1 - top, y2 - top);
    }
    return whole;
}
