/*
 * Decides whether an address may make one more request, by a token bucket that refills with time.
 * Both allow() forms end in the one that takes a time, which now and then sweeps out refilled
 * buckets, tops up the address's own and takes one token from it. One mutex guards the buckets,
 * and sweep() counts on its caller holding it.
 */
#include "RateLimit.h"

#include <algorithm>
#include <cmath>

// A burst under 1 could never hold the whole token a request costs.
RateLimit::RateLimit(double rate, std::chrono::milliseconds per, double burst)
    : perMs(per.count() > 0 ? rate / static_cast<double>(per.count()) : 0.0),
      burst(std::max(1.0, burst)) {}

bool RateLimit::allow(const std::string& address, int& retryAfter) {
    return allow(address, retryAfter, Clock::now());
}

bool RateLimit::allow(const std::string& address, int& retryAfter, Clock::time_point now) {
    if (perMs <= 0.0)
        return true;
    std::lock_guard<std::mutex> held(lock);
    if (now - lastSweep > std::chrono::seconds(10) || buckets.size() >= maxTracked)
        sweep(now);
    auto found = buckets.find(address);
    if (found == buckets.end()) {
        if (buckets.size() >= maxTracked) {
            // Flooded by that many addresses at once: each waits a moment.
            retryAfter = 1;
            return false;
        }
        found = buckets.emplace(address, Bucket{burst, now}).first;
    }
    Bucket& b = found->second;
    const double ms = std::chrono::duration<double, std::milli>(now - b.at).count();
    b.tokens = std::min(burst, b.tokens + ms * perMs);
    b.at = now;
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return true;
    }
    // At 6 a minute perMs is 0.0001, so a bucket at 0.5 tokens lacks 5000 ms, told as 5 seconds.
    retryAfter = std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / perMs / 1000.0)));
    return false;
}

void RateLimit::sweep(Clock::time_point now) {
    lastSweep = now;
    for (auto it = buckets.begin(); it != buckets.end();) {
        const double ms = std::chrono::duration<double, std::milli>(now - it->second.at).count();
        // A full bucket answers just as a new one would, so dropping it changes no answer.
        if (it->second.tokens + ms * perMs >= burst)
            it = buckets.erase(it);
        else
            ++it;
    }
}

std::size_t RateLimit::tracked() const {
    std::lock_guard<std::mutex> held(lock);
    return buckets.size();
}
