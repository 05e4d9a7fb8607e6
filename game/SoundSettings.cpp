#include "SoundSettings.h"

#include <cstdio>
#include <sstream>

#include "GameConfig.h"
#include "RecordFile.h"

std::string SoundSettings::pathBeside(const std::string& file) {
    // No record folder means no settings file either.
    if (file.empty())
        return std::string();
    size_t slash = file.find_last_of('/');
    return (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) +
           config::files::settings;
}

namespace {
bool soundOnIn(const std::string& content) {
    std::istringstream in(content);
    std::string line;
    bool on = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("sound=", 0) == 0)
            on = line.substr(6) != "off";
    }
    return on;
}
} // namespace

bool SoundSettings::readSoundOn(const std::string& path) {
    if (path.empty())
        return true;
    // Read as safely as the highscore log: a FIFO or a device is no setting.
    RecordFile file(path);
    std::string content;
    if (file.read(content) != RecordFile::Status::Read)
        return true;
    return soundOnIn(content);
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
    return outcome == RecordFile::Outcome::Written;
}

RecordFile::Outcome SoundSettings::saveSoundOn(const std::string& path, bool on, int waitMs,
                                               std::string& why) {
    RecordFile file(path);
    const std::string line = on ? "sound=on\n" : "sound=off\n";
    auto outcome = file.replace(
        [&](RecordFile::Status, const std::string&, std::string& out) {
            out = line;
            return true;
        },
        waitMs);
    why = file.why();
    return outcome;
}
