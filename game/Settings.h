#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "SettingsFile.h"
#include "SettingsTable.h"

// The player's settings, read from settings.ini once at start-up: each
// row's value (SettingsTable), and the file's lines for those who read
// their own (the key bindings). A change at run time is kept here and
// handed to the save, which writes only the lines that changed.
class Settings {
  public:
    // Writes entries into the file; what names them if that fails.
    using Save = std::function<void(const SettingsFile::Entries& entries, const char* what)>;

    Settings();

    // Every value from the file at path (none: the defaults). A line that
    // cannot be used keeps its default, with one line on stderr where its
    // row has a word for it.
    void load(const std::string& path);
    // The same from the file's text.
    void parse(const std::string& text);
    const SettingsFile& file() const { return lines; }

    // A text kind's: whether it is set (not empty).
    bool isOn(Setting setting) const { return values[index(setting)] != 0.0; }
    double number(Setting setting) const { return values[index(setting)]; }
    int whole(Setting setting) const { return static_cast<int>(values[index(setting)]); }
    // The value as its line writes it (empty for an unset rate or no text).
    std::string text(Setting setting) const;

    // A change at run time, kept and saved; false (nothing changed) when
    // text is not a usable value.
    bool change(Setting setting, const std::string& text);
    void setOn(Setting setting, bool on);
    // Lines the table does not declare, kept and saved the same way.
    void changeLines(const SettingsFile::Entries& entries, const char* what);
    void onSave(Save save) { saver = std::move(save); }

    // A line's value by its row's kind and bounds; none when not usable.
    static std::optional<double> parseValue(const SettingRow& row, const std::string& text);
    static std::string format(const SettingRow& row, double value);
    // Whether text is a usable value of a text kind (Text, Url).
    static bool usableText(const SettingRow& row, const std::string& text);
    static bool isTextKind(SettingKind kind) {
        return kind == SettingKind::Text || kind == SettingKind::Url;
    }

  private:
    void takeDefaults();
    void take(SettingsFile file);
    static int index(Setting setting) { return static_cast<int>(setting); }

    // Whether a value could be taken; a text kind's goes into words.
    bool takeValue(const SettingRow& row, const std::string& text);

    std::array<double, settingCount> values{};
    std::array<std::string, settingCount> words;
    SettingsFile lines;
    Save saver;
};
