#pragma once
#include <string>

// The day's best points of the daily dives, kept per date in a small file
// beside the record ("daily.log": a line "[DAILY]", then date=points lines),
// written as the record is; the last 400 dates are kept.
class DailyBest {
  public:
    static constexpr int keptDates = 400;
    static constexpr const char* fileName = "daily.log";

    // The file beside recordPath; empty when no record is kept.
    static std::string pathBeside(const std::string& recordPath);
    // The best points on file for date; 0 when none (or no usable file).
    static int of(const std::string& path, const std::string& date);
    // Keeps points for date when they beat what is on file; false (why
    // says) when the file could not be written.
    static bool keep(const std::string& path, const std::string& date, int points,
                     std::string& why);
};
