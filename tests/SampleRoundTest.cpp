// A sample rounded as std::lround rounds it: halves away from zero, the
// doubles next to a half on either side, the int16 range's ends, and a
// sweep of products of samples and gains as the mix makes them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "SampleRound.h"

TEST(SampleRound, RoundsAsTheLibraryDoes) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  -0.5,
                                  1.5,
                                  -1.5,
                                  2.5,
                                  -2.5,
                                  32767.5,
                                  -32768.5,
                                  32767.4,
                                  -32768.6,
                                  1e-300,
                                  -1e-300,
                                  0.49999999999999994,
                                  -0.49999999999999994,
                                  4503599627370495.5,
                                  -4503599627370495.5};
    for (double half : {0.5, 1.5, 2.5, 100.5, 32766.5}) {
        for (double sign : {1.0, -1.0}) {
            values.push_back(std::nextafter(sign * half, 0.0));
            values.push_back(std::nextafter(sign * half, sign * 1e9));
        }
    }
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> sample(-32768, 32767);
    std::uniform_real_distribution<double> gain(0.0, 1.2);
    for (int i = 0; i < 200000; ++i)
        values.push_back(sample(gen) * gain(gen) * gain(gen));
    for (double v : values) {
        // Past long's range (32 bits on Windows) neither answer is defined.
        if (std::fabs(v) >= static_cast<double>(std::numeric_limits<long>::max()))
            continue;
#ifdef _WIN32
        // The Windows C library rounds the double just below a half up
        // (0.49999999999999994 to 1); there the right answer is the oracle.
        const double part = std::fabs(v - std::trunc(v));
        if (part < 0.5 && std::nextafter(part, 1.0) == 0.5) {
            ASSERT_EQ(SampleRound::nearest(v), static_cast<long>(std::trunc(v)))
                << std::hexfloat << v;
            continue;
        }
#endif
        ASSERT_EQ(SampleRound::nearest(v), std::lround(v)) << std::hexfloat << v;
    }
}
