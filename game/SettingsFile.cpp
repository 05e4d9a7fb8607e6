/*
 * Holds a settings file as a plain list of lines, so that comments and unknown entries survive an
 * edit. Reading takes the last line of a key, while set keeps the first one's place and drops the
 * rest, which leaves a single answer. A save does not start from a copy loaded earlier: update
 * parses the content RecordFile hands to its callback, sets the entries there and returns the
 * whole text.
 */
#include "SettingsFile.h"

#include <cstdio>
#include <sstream>

namespace {
// The key of an entry line ("key=value"), or empty for other lines.
std::string keyOf(const std::string& line) {
    // Only the first '=' splits, so "a=b=c" has key "a" and value "b=c". Nothing is trimmed: "fps
    // =60" has the key "fps " with its blank and is not found as "fps".
    const size_t equals = line.find('=');
    return equals == std::string::npos ? std::string() : line.substr(0, equals);
}
} // namespace

SettingsFile SettingsFile::parse(const std::string& text) {
    SettingsFile file;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Without this a CR LF file would give "on\r", which no switch accepts. The CR is not
        // kept, so a rewritten file ends its lines with LF alone.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        file.lines.push_back(line);
    }
    return file;
}

SettingsFile SettingsFile::read(const std::string& path) {
    if (path.empty())
        return SettingsFile();
    // Read as safely as the highscore log: a FIFO or a device is no setting.
    RecordFile record(path);
    std::string content;
    const RecordFile::Status status = record.read(content);
    if (status == RecordFile::Status::Refused)
        std::fprintf(stderr, "Settings file %s not used (%s); it will not be replaced.\n",
                     path.c_str(), record.why().c_str());
    // A status other than Refused or Read gives the empty file without a message.
    if (status != RecordFile::Status::Read)
        return SettingsFile();
    return parse(content);
}

std::optional<std::string> SettingsFile::get(const std::string& key) const {
    // Scanning backwards makes the last duplicate win. The empty key is excluded because keyOf
    // also returns empty for lines without '=', and substr(1) would throw on an empty line.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (!key.empty() && keyOf(*line) == key)
            return line->substr(key.size() + 1);
    return std::nullopt;
}

void SettingsFile::set(const std::string& key, const std::string& value) {
    bool found = false;
    for (auto line = lines.begin(); line != lines.end();) {
        if (keyOf(*line) != key) {
            ++line;
        } else if (!found) {
            *line = key + "=" + value;
            found = true;
            ++line;
        } else {
            // erase returns the line after the removed one, so this branch must not advance the
            // iterator itself.
            line = lines.erase(line); // a later duplicate would win on reading
        }
    }
    if (!found)
        lines.push_back(key + "=" + value);
}

std::string SettingsFile::shown(const std::string& value) {
    std::string out;
    // The bytes are taken as unsigned: as negative chars, those from 0x80 up would fall below 0x20
    // and UTF-8 letters would be escaped. A tab comes out as \x09, which with its terminator fills
    // the five-byte buffer.
    for (const unsigned char c : value) {
        if (c < 0x20 || c == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Every line gets a line end, so a file whose last line had none gains one when it is saved.
std::string SettingsFile::text() const {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

RecordFile::Outcome SettingsFile::update(const std::string& path, const Entries& entries,
                                         int waitMs, std::string& why) {
    RecordFile record(path);
    auto outcome = record.replace(
        [&](RecordFile::Status status, const std::string& current, std::string& out) {
            // With any status but Read the callback starts from no lines, and its text holds just
            // the new entries.
            SettingsFile file =
                status == RecordFile::Status::Read ? parse(current) : SettingsFile();
            for (const auto& [key, value] : entries)
                file.set(key, value);
            out = file.text();
            return true;
        },
        waitMs);
    why = record.why();
    return outcome;
}
