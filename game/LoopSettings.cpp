/*
 * Turns the settings file's "fps" text into a pass rate, with unset standing for an empty path, a
 * missing line or unusable text.
 */
#include "LoopSettings.h"

#include "LoopPacer.h"
#include "SettingsFile.h"

int LoopSettings::parseRate(const std::string& text) {
    if (text == "max")
        return LoopPacer::uncapped;
    // Digits only, and few enough that the value cannot overflow.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return unset;
    const int rate = std::stoi(text);
    // Tested ahead of the range, because the uncapped value lies below slowestRate and would come
    // out as unset.
    if (rate == LoopPacer::uncapped)
        return rate;
    return rate >= LoopPacer::slowestRate && rate <= fastestRate ? rate : unset;
}

int LoopSettings::readRate(const std::string& path) {
    if (path.empty())
        return unset;
    const auto value = SettingsFile::read(path).get("fps");
    return value ? parseRate(*value) : unset;
}
