#pragma once
#include <vector>

// Durations of the main loop's passes, for the page's performance figures.
class WebPassTimes {
  public:
    void add(double milliseconds);
    void reset() { times.clear(); }
    // 0 count, 1 median, 2 99th percentile, 3 longest.
    double figure(int which) const;

  private:
    std::vector<double> times;
};
