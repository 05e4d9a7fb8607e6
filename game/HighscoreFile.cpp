/*
 * Keeps the best run as key=value text, with RecordFile doing the file work. A read is parsed only
 * when the status is Read; a write hands RecordFile a callback that sees what is on file now and
 * either declines or supplies the complete new text. Both directions share one parser, which
 * assigns only the values it finds, so callers set their defaults first.
 */
#include "HighscoreFile.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <utility>

#include "RecordFile.h"

namespace {

const char* const kHeader = "[HIGHSCORE]";

// Decimal integer as the log holds it: leading blanks, optional sign,
// digits; the rest is ignored. No digits, or a value outside int, leaves
// the destination as it was.
void parseInteger(const std::string& text, int& destination) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        digits = true;
        value = value * 10 + (text[i] - '0');
        // Checked at each digit, so a long run of digits cannot overflow the accumulator. One past
        // INT_MAX is let through because 2147483648 is the magnitude of INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1)
            return;
        ++i;
    }
    if (!digits)
        return;
    if (negative)
        value = -value;
    // Without a sign 2147483648 is turned away here; with a minus it has become INT_MIN and
    // passes.
    if (value < INT_MIN || value > INT_MAX)
        return;
    destination = static_cast<int>(value);
}

} // namespace

HighscoreFile::HighscoreFile(std::string path) : path(std::move(path)) {}

void HighscoreFile::read(int& distance, int& points, std::string& time) {
    RecordFile file(path);
    std::string content;
    RecordFile::Status status = file.read(content);
    if (status == RecordFile::Status::Refused)
        std::fprintf(stderr, "Highscore log %s not used (%s); it will not be replaced.\n",
                     path.c_str(), file.why().c_str());
    if (status == RecordFile::Status::Read)
        parse(content, distance, points, time);
}

RecordFile::Outcome HighscoreFile::write(int distance, int points, const char* time, int waitMs) {
    RecordFile file(path);
    auto decide = [&](RecordFile::Status status, const std::string& current,
                      std::string& replacement) {
        if (status == RecordFile::Status::Read) {
            // Another game sharing the log may have saved a better run meanwhile;
            // a negative record is a damaged one and counts as none.
            int distanceOnFile = 0;
            int pointsOnFile = 0;
            std::string timeOnFile;
            parse(current, distanceOnFile, pointsOnFile, timeOnFile);
            // A tie goes to the new run: with 500 on file, a run of 500 is written and one of 499
            // is not.
            if (pointsOnFile > points && pointsOnFile > 0)
                return false;
        }
        replacement = compose(distance, points, time);
        return true;
    };
    RecordFile::Outcome outcome = file.replace(decide, waitMs);
    // The RecordFile ends with this call, so its explanation is copied for why().
    reason = file.why();
    return outcome;
}

void HighscoreFile::parse(const std::string& content, int& distance, int& points,
                          std::string& time) {
    bool headerSeen = false;
    size_t start = 0;
    while (start < content.size()) {
        size_t newline = content.find('\n', start);
        // A last line without a newline runs to the end of the content; start then lies past the
        // end and the loop stops.
        size_t end = newline == std::string::npos ? content.size() : newline;
        std::string line = content.substr(start, end - start);
        start = end + 1;
        // A log edited on another system may end its lines with CR LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Everything before the exact header line is skipped, so content without one changes no
        // destination.
        if (!headerSeen) {
            headerSeen = line == kHeader;
            continue;
        }
        size_t equals = line.find('=');
        // A line without an equals sign is all key and has an empty value: a bare "time" clears
        // the time, while a bare "points" leaves the points alone.
        std::string key = line.substr(0, equals);
        std::string value;
        if (equals != std::string::npos) {
            size_t next = line.find('=', equals + 1);
            // The value ends at a second equals sign, so "points=12=3" gives 12.
            value = line.substr(equals + 1,
                                next == std::string::npos ? std::string::npos : next - equals - 1);
        }
        // When a key is repeated, the last usable value wins.
        if (key == "distance")
            parseInteger(value, distance);
        else if (key == "points")
            parseInteger(value, points);
        else if (key == "time")
            time = value;
    }
}

std::string HighscoreFile::compose(int distance, int points, const char* time) {
    return std::string(kHeader) + "\ndistance=" + std::to_string(distance) +
           "\npoints=" + std::to_string(points) + "\ntime=" + (time ? time : "") + "\n";
}
