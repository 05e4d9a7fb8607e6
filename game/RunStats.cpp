#include "RunStats.h"

#include <algorithm>

#include "RecordFile.h"
#include "RunFolder.h"

namespace {
constexpr const char* header = "[STATS]";
constexpr long long most = 999999999999LL;

long long number(const std::string& v) {
    if (v.empty() || v.size() > 12 || v.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(v);
}

RunStats parse(const std::string& content) {
    RunStats stats;
    bool seen = false;
    std::size_t at = 0;
    while (at < content.size()) {
        std::size_t end = content.find('\n', at);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!seen) {
            seen = line == header;
            continue;
        }
        if (line.rfind("runs=", 0) == 0)
            stats.runs = static_cast<int>(std::min(number(line.substr(5)), 999999999LL));
        else if (line.rfind("coins=", 0) == 0)
            stats.coins = number(line.substr(6));
    }
    return stats;
}
} // namespace

std::string RunStats::pathBeside(const std::string& recordPath) {
    if (recordPath.empty())
        return std::string();
    const std::size_t slash = RunFolder::lastSeparator(recordPath);
    return (slash == std::string::npos ? std::string() : recordPath.substr(0, slash + 1)) +
           fileName;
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
            stats.coins = std::min(stats.coins + std::max(coins, 0), most);
            replacement = std::string(header) + "\nruns=" + std::to_string(stats.runs) +
                          "\ncoins=" + std::to_string(stats.coins) + "\n";
            return true;
        },
        0);
    why = file.why();
    return outcome == RecordFile::Outcome::Written;
}
