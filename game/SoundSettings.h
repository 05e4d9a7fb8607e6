#pragma once
#include <string>

#include "RecordFile.h"

// The player's sound choice, kept in the settings file beside the highscore
// log as "sound=on" or "sound=off"; saving it keeps the file's other lines.
class SoundSettings {
  public:
    // The settings file in the folder of the given file.
    static std::string pathBeside(const std::string& file);
    // True (sound on) when the file is missing or says anything but "off".
    static bool readSoundOn(const std::string& path);
    // Replaced whole under a lock, as the highscore log is; false when that
    // failed (one line on stderr says why) or there is no settings file.
    static bool writeSoundOn(const std::string& path, bool on);
    // The same without a word, waiting up to waitMs for another program's
    // lock; Failed and Busy leave the reason in why.
    static RecordFile::Outcome saveSoundOn(const std::string& path, bool on, int waitMs,
                                           std::string& why);
};
