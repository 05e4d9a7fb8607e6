/*
 * Maps the sound entry of the settings file to a bool, falling back to on. writeSoundOn wraps
 * saveSoundOn for callers that can wait for the lock and want failures reported on stderr;
 * saveSoundOn hands the outcome and reason back instead.
 */
#include "SoundSettings.h"

#include <cstdio>

#include "GameConfig.h"
#include "RecordFile.h"
#include "SettingsFile.h"

std::string SoundSettings::pathBeside(const std::string& file) {
    // No record folder means no settings file either.
    if (file.empty())
        return std::string();
    size_t slash = file.find_last_of('/');
    // The slash is kept: "a/b.log" gives "a/" plus the settings name, and a bare file name gives
    // the settings name alone.
    return (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) +
           config::files::settings;
}

bool SoundSettings::readSoundOn(const std::string& path) {
    const auto value = SettingsFile::read(path).get("sound");
    if (value && *value != "on" && *value != "off")
        std::fprintf(stderr, "Setting sound=%s not understood; sound stays on\n", value->c_str());
    return !value || *value != "off";
}

bool SoundSettings::writeSoundOn(const std::string& path, bool on) {
    if (path.empty())
        return false;
    std::string why;
    auto outcome = saveSoundOn(path, on, RecordFile::lockWaitMs, why);
    if (outcome == RecordFile::Outcome::Failed || outcome == RecordFile::Outcome::Busy) {
        std::fprintf(stderr, "Sound setting not saved to %s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    // True means the file was really written; Kept would give false without a message.
    return outcome == RecordFile::Outcome::Written;
}

RecordFile::Outcome SoundSettings::saveSoundOn(const std::string& path, bool on, int waitMs,
                                               std::string& why) {
    return SettingsFile::update(path, {{"sound", on ? "on" : "off"}}, waitMs, why);
}
