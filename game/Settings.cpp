#include "Settings.h"

#include <cstdio>
#include <cstdlib>

Settings::Settings() {
    takeDefaults();
}

void Settings::takeDefaults() {
    for (const SettingRow& row : SettingsTable::rows())
        values[index(row.setting)] = row.byDefault;
}

void Settings::load(const std::string& path) {
    take(SettingsFile::read(path));
}

void Settings::parse(const std::string& text) {
    take(SettingsFile::parse(text));
}

void Settings::take(SettingsFile file) {
    takeDefaults();
    lines = std::move(file);
    for (const SettingRow& row : SettingsTable::rows()) {
        const auto line = lines.get(row.name);
        if (!line)
            continue;
        if (const auto value = parseValue(row, *line)) {
            values[index(row.setting)] = *value;
            continue;
        }
        if (!row.fallback)
            continue;
        std::string said = row.fallback;
        if (const size_t at = said.find("{}"); at != std::string::npos)
            said.replace(at, 2, format(row, row.byDefault));
        std::fprintf(stderr, "Setting %s=%s not %s; %s\n", row.name,
                     SettingsFile::shown(*line).c_str(),
                     row.kind == SettingKind::Switch ? "understood" : "usable", said.c_str());
    }
}

std::string Settings::text(Setting setting) const {
    return format(SettingsTable::row(setting), values[index(setting)]);
}

bool Settings::change(Setting setting, const std::string& text) {
    const SettingRow& row = SettingsTable::row(setting);
    const auto value = parseValue(row, text);
    if (!value)
        return false;
    values[index(setting)] = *value;
    changeLines({{row.name, format(row, *value)}}, row.what);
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
    case SettingKind::Whole: {
        // Digits only, and few enough that the value cannot overflow.
        if (text.empty() || text.size() > 5 ||
            text.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const int value = std::stoi(text);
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
        if (text.empty() || *end != '\0' || !(value >= row.least && value <= row.most))
            return std::nullopt;
        return value;
    }
    }
    return std::nullopt;
}

std::string Settings::format(const SettingRow& row, double value) {
    switch (row.kind) {
    case SettingKind::Switch:
        return value != 0.0 ? "on" : "off";
    case SettingKind::Rate:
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
        std::snprintf(text, sizeof text, "%g", value);
        return text;
    }
    }
    return std::string();
}
