/*
 * Turns the settings table into the switches of the additions, starting from the struct's
 * defaults; the environment can force Classic on but cannot turn it off.
 */
#include "AdditionSettings.h"

#include <cstdlib>
#include <cstring>

#include "Settings.h"

AdditionSettings AdditionSettings::from(const Settings& settings) {
    AdditionSettings s;
    s.classic = settings.isOn(Setting::Classic);
    // Prompts being off wins over PromptsAlways; when neither case applies, the default FirstRuns
    // stays.
    if (!settings.isOn(Setting::Prompts))
        s.prompts = Prompts::Off;
    else if (settings.isOn(Setting::PromptsAlways))
        s.prompts = Prompts::Always;
    s.promptRuns = settings.whole(Setting::PromptRuns);
    s.promptsLearnt = settings.whole(Setting::PromptsLearnt);
    s.edgeWarning = settings.isOn(Setting::EdgeWarning);
    s.reducedMotion = settings.isOn(Setting::ReducedMotion);
    const char* forced = std::getenv("FATHOMDRIFT_CLASSIC");
    if (forced && std::strcmp(forced, "1") == 0)
        s.classic = true;
    return s;
}

AdditionSettings AdditionSettings::classicOnly() {
    AdditionSettings s;
    s.classic = true;
    return s;
}
