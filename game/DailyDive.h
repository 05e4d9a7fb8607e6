#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// The daily dive: one sea for everyone on a day, its seed from the date.
class DailyDive {
  public:
    // FNV-1a (32-bit) of the date's ten characters YYYY-MM-DD: offset basis
    // 2166136261, prime 16777619.
    static std::uint32_t seedOf(const std::string& date);
    // The date (UTC) at a moment, YYYY-MM-DD.
    static std::string dateAt(std::time_t moment);
};
