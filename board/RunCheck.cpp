/*
 * Sorts out run files that need no replay and works out a run's identity. check() looks at the
 * rules number first, then parses the file, then tests the daily flag, seed, date and claimed
 * time, and last walks the passes; the first test that fails gives the status and the sentence for
 * the player. While walking, it writes the decoded passes out again, and the hash of that
 * canonical text is the identity. It keeps no state between calls.
 */
#include "RunCheck.h"

#include <cstdio>

#include "DailyDive.h"
#include "Digest.h"
#include "GameConfig.h"

namespace {
RunCheck::Result refused(int status, std::string why) {
    RunCheck::Result r;
    r.status = status;
    r.why = std::move(why);
    return r;
}

// The Gregorian rule: 2000 and 2024 are leap years, 1900 is not.
bool leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
} // namespace

// Counts up the day and carries into month and year: 2023-02-28 gives 2023-03-01, 2024-02-28 gives
// 2024-02-29, and 2023-12-31 gives 2024-01-01. Text that does not scan as three numbers comes back
// unchanged.
std::string RunCheck::nextDay(const std::string& date) {
    int y = 0, m = 0, d = 0;
    if (std::sscanf(date.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3)
        return date;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int inMonth = days[(m - 1) % 12] + (m == 2 && leap(y) ? 1 : 0);
    if (++d > inMonth) {
        d = 1;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    char out[48];
    // The zero padding matters: check() compares dates as text, which follows the calendar only at
    // fixed widths.
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", y, m, d);
    return out;
}

std::string RunCheck::rulesOf(const std::string& content) {
    // Only the header, only a bounded look.
    std::size_t at = 0;
    while (at < content.size() && at < 64 * 1024) {
        std::size_t end = content.find('\n', at);
        if (end == std::string::npos)
            end = content.size();
        // A line is cut to 64 characters, which leaves at most 58 for the value after rules=.
        const std::string line = content.substr(at, std::min<std::size_t>(end - at, 64));
        if (line == "---" || line == "---\r")
            break;
        if (line.compare(0, 6, "rules=") == 0) {
            std::string value = line.substr(6);
            if (!value.empty() && value.back() == '\r')
                value.pop_back();
            return value;
        }
        at = end + 1;
    }
    return {};
}

RunCheck::Result RunCheck::check(const std::string& content, const std::string& today) {
    const std::string rules = rulesOf(content);
    // Asked before the parse, so that a run of other rules is told so with a 422, whatever the
    // reader would make of its file.
    if (content.compare(0, 23, "format=fathomdrift-run\n") == 0 && !rules.empty() &&
        rules != std::to_string(RunFile::rulesVersion))
        return refused(422, "The run was played under other rules (rules=" + rules.substr(0, 20) +
                                "); this board ranks rules=" +
                                std::to_string(RunFile::rulesVersion) + " only.");
    Result r;
    std::string why;
    if (!RunFile::parse(content, r.file, why))
        return refused(400, "This is not a run file the board can read: " + why + ".");
    const RunFile& f = r.file;
    if (!f.daily)
        return refused(422, "A free run is not ranked: only daily dives are.");
    if (f.seed != DailyDive::seedOf(f.date))
        return refused(422, "The dive's seed is not the seed of " + f.date + ".");
    // One day ahead is let through, as it may already be tomorrow east of UTC. With today
    // 2024-05-10, a dive of 2024-05-11 passes and one of 2024-05-12 is refused.
    if (f.date > nextDay(today))
        return refused(422, "The dive's date " + f.date + " has not come yet.");
    // time= is seconds to the millisecond (the reader checked its form).
    const auto dot = f.time.find('.');
    // At most 12 characters are converted, so the number fits a long long even after the
    // multiplication by 1000. A time of 83.250 gives 83 * 1000 + 250 = 83250 ms.
    const long long whole = std::stoll(f.time.substr(0, std::min<std::size_t>(dot, 12)));
    const long long ms =
        whole * 1000 + (dot == std::string::npos ? 0 : std::stoll(f.time.substr(dot + 1, 3)));
    if (whole > static_cast<long long>(maxPlayedSeconds) ||
        ms > static_cast<long long>(maxPlayedSeconds) * 1000)
        return refused(
            422, "The dive claims more than an hour of play; the board ranks an hour at most.");
    r.timeMs = static_cast<int>(ms);
    // The identity, and each pass within what the paced loop gives: a
    // longer gap pauses a live run, so a longer pass was not played.
    std::string canonical;
    canonical.reserve(f.body.size() + 64);
    canonical += "mode=daily\ndate=" + f.date + "\nseed=" + std::to_string(f.seed) +
                 "\nstart=" + std::to_string(f.start) + "\n---\n";
    RunTapeReader reader(f.body);
    RunTapeWriter writer;
    RunTapeReader::Pass pass;
    // A pass without steering of its own is written with the last one given, or 0, 0 before the
    // first.
    double x = 0.0, y = 0.0;
    int longPasses = 0;
    while (reader.next(pass)) {
        if (pass.elapsed > static_cast<int>(config::run::longestPlayedGap))
            return refused(422, "A pass of " + std::to_string(pass.elapsed) +
                                    " ms is longer than the game plays (" +
                                    std::to_string(config::run::longestPlayedGap) +
                                    " ms at most); such a run was not played live.");
        // A pass of exactly 100 ms is not counted; the eleventh longer one refuses the dive.
        if (pass.elapsed > rankedPassMs && ++longPasses > longPassesRanked)
            return refused(422, "The dive has more than " + std::to_string(longPassesRanked) +
                                    " passes longer than " + std::to_string(rankedPassMs) +
                                    " ms; a dive with so many is not ranked.");
        for (char a : pass.actions)
            writer.action(a);
        if (pass.steer) {
            x = pass.steerX;
            y = pass.steerY;
        }
        writer.pass(pass.elapsed, x, y);
    }
    // next() ends the loop at a fault as well as at the end of the passes; only why() tells them
    // apart.
    if (!reader.why().empty())
        return refused(400, "This is not a run file the board can read: " + reader.why() + ".");
    canonical += writer.body();
    r.identity = Digest::sha256(canonical);
    return r;
}
