#pragma once

class Settings;

// The switches of the game's additions, from the settings table: "classic"
// turns them all off at once (the game as it always was); each has its own
// switch besides. "prompts.runs" counts the runs the prompts have had.
struct AdditionSettings {
    enum class Prompts { FirstRuns, Always, Off };

    bool classic = false;
    Prompts prompts = Prompts::FirstRuns;
    bool edgeWarning = true;
    bool reducedMotion = false;
    int promptRuns = 0;
    // The prompts done already, a bit each (PromptCoach's order).
    int promptsLearnt = 0;

    // The prompts stop after this many runs.
    static constexpr int promptRunLimit = 3;

    // From the settings read at start-up. FATHOMDRIFT_CLASSIC=1 in the
    // environment (the test command's) makes it Classic whatever they say.
    static AdditionSettings from(const Settings& settings);
    static AdditionSettings classicOnly();

    bool promptsOn() const { return !classic && prompts != Prompts::Off; }
    bool warningOn() const { return !classic && edgeWarning; }
    // The burst, the flash, the panels' new lines, "+1", the pause's exits
    // and the help's tips.
    bool feedbackOn() const { return !classic; }
};
