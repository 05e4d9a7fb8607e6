#pragma once
#include <ctime>
#include <string>

// The "played live" mark's token: the date and the moment it was issued,
// signed (HMAC-SHA-256) with the board's secret. A run of that date sent
// no earlier than the issue plus the run's played time (less a margin),
// and no later than a generous bound after it, was played while the board
// watched the clock.
class StartToken {
  public:
    static constexpr int earlyMarginSeconds = 5;
    // Pauses, the end screen, a slow network: the run may come this much
    // later than its played time after the token, plus as long again.
    static constexpr int lateMarginSeconds = 600;
    static constexpr std::size_t maxLength = 128;

    explicit StartToken(std::string secret) : key(std::move(secret)) {}
    std::string issue(const std::string& date, std::time_t now) const;
    // True when token is this board's, for date, and now fits a run of
    // playedSeconds begun when it was issued.
    bool live(const std::string& token, const std::string& date, double playedSeconds,
              std::time_t now) const;

    // The secret kept in path (made with 32 random bytes, mode 0600, on
    // first use); empty with why when it cannot be read or made.
    static std::string loadSecret(const std::string& path, std::string& why);

  private:
    std::string key;
};
