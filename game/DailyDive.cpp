/*
 * Turns a date's text into the seed of that day's dive, and a moment into such a text in UTC, so
 * that the same day gives the same seed everywhere.
 */
#include "DailyDive.h"

#include <cstdio>

std::uint32_t DailyDive::seedOf(const std::string& date) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : date) {
        // FNV-1a mixes the byte in before multiplying; the unsigned product wraps at 32 bits by
        // design.
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

std::string DailyDive::dateAt(std::time_t moment) {
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &moment);
#else
    gmtime_r(&moment, &utc);
#endif
    char text[64];
    // tm counts years from 1900 and months from 0.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday);
    return text;
}
