#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RecordFile.h"

// The settings file ("settings.ini" beside the record): "key=value" lines.
// Saving some entries rewrites the file as it is on disk at that moment with
// only those entries changed, so every other line stays, those of other
// settings and unknown ones included.
class SettingsFile {
  public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    static SettingsFile parse(const std::string& text);
    // What the file holds; empty when there is no path, no file, or it is
    // not a readable regular file within the record bound (then one line on
    // stderr says so: such a file is never replaced).
    static SettingsFile read(const std::string& path);

    // The value of the last line for key, if any.
    std::optional<std::string> get(const std::string& key) const;
    // Changes key's line in place, or adds one at the end.
    void set(const std::string& key, const std::string& value);
    std::string text() const;
    // A value as the lines on stderr show it: bytes below a space (a NUL
    // among them) and DEL as \xNN, so nothing of it is hidden.
    static std::string shown(const std::string& value);

    // Sets entries in the file under its lock (RecordFile), keeping every
    // other line; Failed and Busy leave the reason in why.
    static RecordFile::Outcome update(const std::string& path, const Entries& entries, int waitMs,
                                      std::string& why);

  private:
    std::vector<std::string> lines;
};
