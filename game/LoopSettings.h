#pragma once
#include <string>

// The pass rate the player chose: an "fps=N" line of the settings file, or
// the --fps option, which wins over it. Only read here: the sound setting's
// saves keep the line.
class LoopSettings {
  public:
    // Nothing chosen (or nothing usable): the loop keeps its default.
    static constexpr int unset = -1;
    static constexpr int fastestRate = 1000;

    // "0" or "max": no cap; 30 to fastestRate passes a second; anything
    // else (a word, a sign, another number) is unset.
    static int parseRate(const std::string& text);
    // The last "fps=" line of the settings file at path; unset when the
    // file or the line is missing or its value cannot be used.
    static int readRate(const std::string& path);
};
