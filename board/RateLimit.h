#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

// A token bucket per address, in memory only: `rate` requests per `per`,
// `burst` at once. A bucket that has filled up again is forgotten, so an
// address is kept no longer than it takes to refill (a minute at most for
// the submissions' bucket), and never written anywhere.
class RateLimit {
  public:
    using Clock = std::chrono::steady_clock;
    // rate 0: no limit.
    RateLimit(double rate, std::chrono::milliseconds per, double burst);
    // True when the address may go on; else seconds to wait in retryAfter.
    bool allow(const std::string& address, int& retryAfter);
    bool allow(const std::string& address, int& retryAfter, Clock::time_point now);
    std::size_t tracked() const;

  private:
    struct Bucket {
        double tokens;
        Clock::time_point at;
    };
    void sweep(Clock::time_point now);
    double perMs;
    double burst;
    mutable std::mutex lock;
    std::unordered_map<std::string, Bucket> buckets;
    Clock::time_point lastSweep{};
    static constexpr std::size_t maxTracked = 200000;
};
