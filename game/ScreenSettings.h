#pragma once
#include <string>

#include "RecordFile.h"

// The player's screen choice, kept in the settings file as "fullscreen=on"
// or "fullscreen=off"; saving it keeps the file's other lines.
class ScreenSettings {
  public:
    // True only when the file says "on"; anything else but "off" is told
    // in one line on stderr.
    static bool readFullscreen(const std::string& path);
    // Failed and Busy leave the reason in why.
    static RecordFile::Outcome saveFullscreen(const std::string& path, bool on, int waitMs,
                                              std::string& why);
};
