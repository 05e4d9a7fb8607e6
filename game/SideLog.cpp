/*
 * Builds the path of a file in the record's folder and splits a file's content into the lines
 * below its header.
 */
#include "SideLog.h"

#include <utility>

#include "RunFolder.h"

std::string SideLog::pathBeside(const std::string& recordPath, const char* name) {
    if (recordPath.empty())
        return std::string();
    // The separator is kept: "saves/record" with "daily.log" gives "saves/daily.log", and a bare
    // "record" gives "daily.log".
    const std::size_t slash = RunFolder::lastSeparator(recordPath);
    return (slash == std::string::npos ? std::string() : recordPath.substr(0, slash + 1)) + name;
}

std::vector<std::string> SideLog::linesAfter(const std::string& content, const char* header) {
    std::vector<std::string> lines;
    bool seen = false;
    std::size_t at = 0;
    while (at < content.size()) {
        std::size_t end = content.find('\n', at);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(at, end - at);
        // After a last line without LF this steps past the end, which stops the loop.
        at = end + 1;
        // A file edited on another system may end its lines with CR LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The header itself is not returned, but a later repeat of it is.
        if (seen)
            lines.push_back(std::move(line));
        else
            seen = line == header;
    }
    return lines;
}
