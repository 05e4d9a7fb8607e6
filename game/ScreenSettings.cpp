/*
 * Maps the fullscreen entry of the settings file to a bool and back, leaving parsing, locking and
 * rewriting to SettingsFile.
 */
#include "ScreenSettings.h"

#include <cstdio>

#include "SettingsFile.h"

bool ScreenSettings::readFullscreen(const std::string& path) {
    const auto value = SettingsFile::read(path).get("fullscreen");
    if (value && *value != "on" && *value != "off")
        std::fprintf(stderr, "Setting fullscreen=%s not understood; the game opens in a window\n",
                     value->c_str());
    // A missing file or entry gives no value and so a window, without a message.
    return value && *value == "on";
}

RecordFile::Outcome ScreenSettings::saveFullscreen(const std::string& path, bool on, int waitMs,
                                                   std::string& why) {
    return SettingsFile::update(path, {{"fullscreen", on ? "on" : "off"}}, waitMs, why);
}
