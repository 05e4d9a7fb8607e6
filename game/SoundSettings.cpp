#include "SoundSettings.h"

#include <cstdio>
#include <fstream>

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

std::string SoundSettings::pathBeside(const std::string& file) {
    size_t slash = file.find_last_of('/');
    return (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) +
           "settings.ini";
}

bool SoundSettings::readSoundOn(const std::string& path) {
    std::ifstream in(path);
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

bool SoundSettings::writeSoundOn(const std::string& path, bool on) {
    // A failed or interrupted write leaves the previous file whole.
    const std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file)
        return false;
    bool ok = std::fprintf(file, "sound=%s\n", on ? "on" : "off") >= 0 && std::fflush(file) == 0;
#if defined(__unix__) || defined(__APPLE__)
    if (ok && fsync(fileno(file)) != 0)
        ok = false;
#endif
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}
