#pragma once
// Colour checks for screen pixels (0xRRGGBB in 32-bit surfaces).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace harness {

// Colour channel at bit shift (16 red, 8 green, 0 blue).
inline int channel(Uint32 c, int shift) {
    return static_cast<int>((c >> shift) & 0xFF);
}

// src blended over dst with a per-surface alpha, per channel.
inline Uint32 blend(Uint32 src, Uint32 dst, int alpha) {
    Uint32 out = 0;
    for (int shift : {16, 8, 0}) {
        int s = channel(src, shift), d = channel(dst, shift);
        out |= static_cast<Uint32>(d + (s - d) * alpha / 255) << shift;
    }
    return out;
}

// Every channel within tolerance of the expected colour.
inline ::testing::AssertionResult closeTo(Uint32 actual, Uint32 expected, int tolerance = 2) {
    for (int shift : {16, 8, 0})
        if (std::abs(channel(actual, shift) - channel(expected, shift)) > tolerance)
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << (actual & 0xFFFFFF) << " is not close to 0x" << expected;
    return ::testing::AssertionSuccess();
}

// Near white, as anti-aliased white text is at its core.
inline bool bright(Uint32 c) {
    return channel(c, 16) > 0xB0 && channel(c, 8) > 0xB0 && channel(c, 0) > 0xB0;
}

} // namespace harness
