/*
 * Keeps the highest points per date in a small text file, read whole into a sorted map and written
 * back whole. of only reads; keep does its reading, comparing and composing inside RecordFile's
 * replace. Lines that parse cannot use are skipped, so the next write drops them from the file.
 */
#include "DailyBest.h"

#include <algorithm>
#include <map>

#include "RecordFile.h"
#include "RunFile.h"
#include "SideLog.h"

namespace {
constexpr const char* header = "[DAILY]";

std::map<std::string, int> parse(const std::string& content) {
    std::map<std::string, int> best;
    for (const std::string& line : SideLog::linesAfter(content, header)) {
        const std::size_t eq = line.find('=');
        // A date has ten characters, so in "YYYY-MM-DD=120" the '=' is at index 10 and the value
        // starts at 11.
        if (eq != 10 || !RunFile::validDate(line.substr(0, 10)))
            continue;
        const std::string value = line.substr(11);
        // Nine digits reach at most 999999999, which fits an int, so stoi below cannot overflow.
        if (value.empty() || value.size() > 9 ||
            value.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // A new date starts at 0; a date listed twice keeps its higher value.
        int& points = best[line.substr(0, 10)];
        points = std::max(points, std::stoi(value));
    }
    return best;
}

std::string compose(const std::map<std::string, int>& best) {
    std::string out = std::string(header) + "\n";
    for (const auto& [date, points] : best)
        out += date + "=" + std::to_string(points) + "\n";
    return out;
}
} // namespace

std::string DailyBest::pathBeside(const std::string& recordPath) {
    return SideLog::pathBeside(recordPath, fileName);
}

int DailyBest::of(const std::string& path, const std::string& date) {
    if (path.empty())
        return 0;
    std::string content;
    if (RecordFile(path).read(content) != RecordFile::Status::Read)
        return 0;
    const auto best = parse(content);
    const auto it = best.find(date);
    return it == best.end() ? 0 : it->second;
}

bool DailyBest::keep(const std::string& path, const std::string& date, int points,
                     std::string& why) {
    // Nothing to keep counts as success, and why is left untouched.
    if (path.empty() || points <= 0)
        return true;
    RecordFile file(path);
    const RecordFile::Outcome outcome = file.replace(
        [&](RecordFile::Status, const std::string& current, std::string& replacement) {
            auto best = parse(current);
            // Adds the date with 0 when it is new, so its first positive points count as better.
            // Equal points cause no write.
            int& kept = best[date];
            if (kept >= points)
                return false;
            kept = points;
            // Dates sort as text; the oldest go first.
            while (static_cast<int>(best.size()) > keptDates)
                best.erase(best.begin());
            // A date older than all the 400 others has itself been trimmed by now.
            replacement = compose(best);
            return true;
        },
        0);
    why = file.why();
    return outcome == RecordFile::Outcome::Written || outcome == RecordFile::Outcome::Kept;
}
