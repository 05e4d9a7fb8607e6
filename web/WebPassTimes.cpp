/*
 * Keeps pass durations in arrival order and works out each figure on request from the stored list.
 */
#include "WebPassTimes.h"

#include <algorithm>

void WebPassTimes::add(double milliseconds) {
    // A bounded record: a page left open must not grow without end.
    if (times.size() < 200000)
        times.push_back(milliseconds);
}

double WebPassTimes::figure(int which) const {
    if (which == 0)
        return static_cast<double>(times.size());
    if (times.empty())
        return 0;
    // Sorting a copy leaves the record itself untouched, as this const method must.
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    switch (which) {
    case 1:
        return sorted[sorted.size() / 2];
    case 2:
        // With 200 entries this is index 198.
        return sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    default:
        return sorted.back();
    }
}
