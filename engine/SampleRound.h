#pragma once

// A sample's value to the nearest whole number, halves away from zero:
// std::lround's result for the values a mix makes (well inside +-2^52),
// without its library call for every sample.
class SampleRound {
  public:
    static long nearest(double value) {
        long whole = static_cast<long>(value);
        // Exact: a double less its truncation has no rounding error.
        const double part = value - static_cast<double>(whole);
        whole += (part >= 0.5) - (part <= -0.5);
        return whole;
    }
};
