#pragma once
#include <ctime>
#include <string>

#include "RunFile.h"

// What a board asks of a run file before replaying it, from its header
// and passes alone (read by the game's own RunFile): the answers that need
// no replay, and the run's identity.
class RunCheck {
  public:
    // The longest played time a board ranks.
    static constexpr double maxPlayedSeconds = 3600.0;
    // Three frames at the slowest rate the game runs at: a longer pass is a
    // hiccup in live play, and a forged file of them skips across mines.
    static constexpr int rankedPassMs = 100;
    // The hiccups a ranked dive may have.
    static constexpr int longPassesRanked = 10;

    struct Result {
        int status = 0;  // 0: rankable, to be replayed; else 400 or 422
        std::string why; // a sentence for the player
        RunFile file;
        int timeMs = 0;
        // Over mode, date, seed, start and the passes as decoded: the same
        // run however its passes were written, whatever its name or
        // unknown header keys.
        std::string identity;
    };
    // today: the board's UTC date.
    static Result check(const std::string& content, const std::string& today);
    // YYYY-MM-DD of the day after date (date valid).
    static std::string nextDay(const std::string& date);
    // The rules= value of a header, "" when there is none.
    static std::string rulesOf(const std::string& content);
};
