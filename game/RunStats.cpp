/*
 * Keeps two running totals in a small text file. read and addRun share one parser, which takes a
 * missing or malformed figure as zero. addRun parses, adds and formats inside the replace call, so
 * the new totals build on the content handed over there.
 */
#include "RunStats.h"

#include <algorithm>

#include "RecordFile.h"
#include "SideLog.h"

namespace {
constexpr const char* header = "[STATS]";
constexpr long long most = 999999999999LL;

long long number(const std::string& v) {
    // Twelve digits at most, the width of the cap above, so stoll cannot overflow. "-3", "12a" and
    // a number of 13 digits all give 0.
    if (v.empty() || v.size() > 12 || v.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(v);
}

RunStats parse(const std::string& content) {
    RunStats stats;
    for (const std::string& line : SideLog::linesAfter(content, header)) {
        // Unknown lines are skipped, and of repeated ones the last counts.
        if (line.rfind("runs=", 0) == 0)
            stats.runs = static_cast<int>(std::min(number(line.substr(5)), 999999999LL));
        else if (line.rfind("coins=", 0) == 0)
            stats.coins = number(line.substr(6));
    }
    return stats;
}
} // namespace

std::string RunStats::pathBeside(const std::string& recordPath) {
    return SideLog::pathBeside(recordPath, fileName);
}

RunStats RunStats::read(const std::string& path) {
    std::string content;
    if (path.empty() || RecordFile(path).read(content) != RecordFile::Status::Read)
        return RunStats{};
    return parse(content);
}

bool RunStats::addRun(const std::string& path, int coins, std::string& why) {
    if (path.empty())
        return true;
    RecordFile file(path);
    const RecordFile::Outcome outcome = file.replace(
        [&](RecordFile::Status, const std::string& current, std::string& replacement) {
            RunStats stats = parse(current);
            stats.runs = std::min(stats.runs + 1, 999999999);
            // A negative count adds nothing, and the cap keeps the sum short enough for number to
            // read back.
            stats.coins = std::min(stats.coins + std::max(coins, 0), most);
            replacement = std::string(header) + "\nruns=" + std::to_string(stats.runs) +
                          "\ncoins=" + std::to_string(stats.coins) + "\n";
            return true;
        },
        0);
    why = file.why();
    return outcome == RecordFile::Outcome::Written;
}
