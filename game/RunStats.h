#pragma once
#include <string>

// What all the runs so far add up to, kept beside the record ("stats.log":
// a line "[STATS]", then runs= and coins=), written as the record is.
class RunStats {
  public:
    static constexpr const char* fileName = "stats.log";

    int runs = 0;
    long long coins = 0;

    static std::string pathBeside(const std::string& recordPath);
    // What the file holds; nothing (zeros) without a usable one.
    static RunStats read(const std::string& path);
    // One run more, with its coins; false (why says) when it could not be written.
    static bool addRun(const std::string& path, int coins, std::string& why);
};
