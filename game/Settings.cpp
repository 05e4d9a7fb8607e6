/*
 * Turns setting lines into stored values and back, both for loading at start-up and for changes at
 * run time. A load resets every slot to its default, keeps the file's lines, then lets each table
 * row try its own line through takeValue. A change goes through the same check, is formatted back
 * to text, put into the kept lines and handed to the saver if one is set. Numbers and switches
 * live in values; a text kind lives in words, with 1 or 0 in values for set or empty.
 */
#include "Settings.h"

#include <cstdio>
#include <cstdlib>

Settings::Settings() {
    takeDefaults();
}

void Settings::takeDefaults() {
    for (const SettingRow& row : SettingsTable::rows()) {
        values[index(row.setting)] = row.byDefault;
        words[index(row.setting)].clear();
    }
}

// Stores nothing until the text has passed its check, so a refusal leaves the slot as it was: the
// default during a load, the current value during a change.
bool Settings::takeValue(const SettingRow& row, const std::string& text) {
    if (isTextKind(row.kind)) {
        if (!usableText(row, text))
            return false;
        words[index(row.setting)] = text;
        values[index(row.setting)] = text.empty() ? 0.0 : 1.0;
        return true;
    }
    const auto value = parseValue(row, text);
    if (!value)
        return false;
    values[index(row.setting)] = *value;
    return true;
}

bool Settings::usableText(const SettingRow& row, const std::string& text) {
    // For text kinds the row's upper bound counts bytes, not letters, so a letter of two bytes in
    // UTF-8 uses up two of them.
    if (text.size() > static_cast<std::size_t>(row.most))
        return false;
    // Control characters (a line break among them) never reach a request.
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    if (row.kind != SettingKind::Url || text.empty())
        return true;
    const std::size_t scheme = text.rfind("http://", 0) == 0    ? 7
                               : text.rfind("https://", 0) == 0 ? 8
                                                                : 0;
    // A host after the scheme, and nothing a request line could misread.
    return scheme != 0 && text.size() > scheme && text[scheme] != '/' &&
           text.find_first_of(" \"<>\\^`{|}") == std::string::npos;
}

void Settings::load(const std::string& path) {
    take(SettingsFile::read(path));
}

void Settings::parse(const std::string& text) {
    take(SettingsFile::parse(text));
}

void Settings::take(SettingsFile file) {
    // Defaults come first so that a second load keeps nothing of the earlier file where a line is
    // absent or unusable.
    takeDefaults();
    lines = std::move(file);
    for (const SettingRow& row : SettingsTable::rows()) {
        const auto line = lines.get(row.name);
        if (!line)
            continue;
        if (takeValue(row, *line))
            continue;
        if (!row.fallback)
            continue;
        std::string said = row.fallback;
        // "music.volume=55" is refused, as 55 is no multiple of 10, and its message ends with "the
        // music stays at 100".
        if (const size_t at = said.find("{}"); at != std::string::npos)
            said.replace(at, 2, format(row, row.byDefault));
        std::fprintf(stderr, "Setting %s=%s not %s; %s\n", row.name,
                     SettingsFile::shown(*line).c_str(),
                     row.kind == SettingKind::Switch ? "understood" : "usable", said.c_str());
    }
}

std::string Settings::text(Setting setting) const {
    if (isTextKind(SettingsTable::row(setting).kind))
        return words[index(setting)];
    return format(SettingsTable::row(setting), values[index(setting)]);
}

bool Settings::change(Setting setting, const std::string& text) {
    const SettingRow& row = SettingsTable::row(setting);
    if (!takeValue(row, text))
        return false;
    // The line is written from the stored value, not from the text given: "0050" for a level is
    // saved as "50". The qualified call is needed because the parameter text hides the method.
    changeLines({{row.name, Settings::text(setting)}}, row.what);
    return true;
}

void Settings::setOn(Setting setting, bool on) {
    change(setting, on ? "on" : "off");
}

void Settings::changeLines(const SettingsFile::Entries& entries, const char* what) {
    for (const auto& [key, value] : entries)
        lines.set(key, value);
    if (saver)
        saver(entries, what);
}

std::optional<double> Settings::parseValue(const SettingRow& row, const std::string& text) {
    switch (row.kind) {
    case SettingKind::Switch:
        if (text == "on" || text == "off")
            return text == "on" ? 1.0 : 0.0;
        return std::nullopt;
    case SettingKind::Rate:
        if (text == "max")
            return LoopPacer::uncapped;
        [[fallthrough]];
    case SettingKind::Level:
    // Falling through, a numeric rate is checked exactly like a level or a whole number, apart
    // from the two tests on kind below.
    case SettingKind::Whole: {
        // Digits only, and few enough that the value cannot overflow.
        if (text.empty() || text.size() > 5 ||
            text.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const int value = std::stoi(text);
        // Tested ahead of the bounds, which need not include the uncapped value.
        if (row.kind == SettingKind::Rate && value == LoopPacer::uncapped)
            return value;
        if (value < row.least || value > row.most)
            return std::nullopt;
        if (row.kind == SettingKind::Level && value % SettingsTable::levelStep != 0)
            return std::nullopt;
        return value;
    }
    case SettingKind::Fraction: {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        // An empty text needs its own test, since strtod would stop at its end and give 0. The
        // bounds are written as a negated "within" so that "nan", for which every comparison is
        // false, is refused as well.
        if (text.empty() || *end != '\0' || !(value >= row.least && value <= row.most))
            return std::nullopt;
        return value;
    }
    case SettingKind::Text:
    case SettingKind::Url:
        return std::nullopt;
    }
    return std::nullopt;
}

std::string Settings::format(const SettingRow& row, double value) {
    switch (row.kind) {
    case SettingKind::Switch:
        return value != 0.0 ? "on" : "off";
    case SettingKind::Rate:
        // The unset rate has no written form; an empty fps line reads back as unusable and so
        // leaves the default, which is unset again.
        if (value == SettingsTable::unsetRate)
            return std::string();
        if (value == LoopPacer::uncapped)
            return "max";
        [[fallthrough]];
    case SettingKind::Level:
    case SettingKind::Whole:
        return std::to_string(static_cast<int>(value));
    case SettingKind::Fraction: {
        char text[32];
        // %g writes at most six significant digits and no trailing zeros: 0.25 gives "0.25", and
        // 0.1234567 gives "0.123457".
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    case SettingKind::Text:
    case SettingKind::Url:
        return std::string();
    }
    return std::string();
}
