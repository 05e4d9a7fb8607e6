#pragma once
#include <cstddef>
#include <iterator>
#include <span>
#include <string_view>

#include "GameConfig.h"
#include "LoopPacer.h"

// Every setting of settings.ini, declared once: its line's name, its kind,
// its default and bounds, and what the player is told when the line cannot
// be used. Settings holds each value (a text kind's as words), in the slot of its Setting; reading,
// checking, saving and a settings panel's list all follow the table. A new
// setting is one enumerator and one row, in the same order (checked below),
// plus its use. The key bindings ("key.<action>") are the action table's.
enum class Setting : int {
    Fps,           // the pass rate; the --fps option wins over it
    Fullscreen,    // the window or the whole screen at start
    Sound,         // sound on or off, as S leaves it
    PadDeadZone,   // how far a stick leans before it steers
    MusicVolume,   // the beds' level, 0 to 100 in tens
    EffectsVolume, // every other sound's level, 0 to 100 in tens
    Classic,       // every addition off at once: the game as it always was
    Prompts,       // the prompts of a new player's first runs
    PromptsAlways, // the prompts on every run, as for a new player
    PromptRuns,    // the runs the prompts have had (the game counts them)
    PromptsLearnt, // the prompts the player has done, one bit each (the game keeps it)
    EdgeWarning,   // the torpedo's marker at the screen's edge
    ReducedMotion, // the crash's burst still, without its flash
    Ghost,         // the ghost of the day's best in a daily dive
    Board,         // the board a finished daily dive is sent to (none by default)
    BoardName,     // the player's name on that board (none: Anonymous)
};
// The last setting's number plus one.
inline constexpr int settingCount = static_cast<int>(Setting::BoardName) + 1;

// How a value is written and which values are usable.
enum class SettingKind {
    Switch,   // "on" or "off"
    Rate,     // passes a second, least to most, or "0" or "max" for no cap
    Whole,    // a whole number, least to most
    Fraction, // a decimal number, least to most
    Level,    // a whole number, least to most, in steps of levelStep
    Text,     // words of at most "most" bytes, no control characters ("least" unused)
    Url,      // an http:// or https:// address of at most "most" bytes, no blanks
};

struct SettingRow {
    Setting setting;
    const char* name; // its line: "<name>=<value>"
    SettingKind kind;
    // Switches: 1 on, 0 off. The Rate's default, unset, leaves the loop's own.
    double byDefault;
    double least;
    double most;
    // Said when the line cannot be used ("{}" is the default as written);
    // none: the default applies without a word.
    const char* fallback;
    // Names the setting in the lines a failed save writes.
    const char* what;
    // Its line on the settings panel; none: not listed there.
    const char* title = nullptr;
};

class SettingsTable {
  public:
    // A Rate with no usable line: the loop keeps its default.
    static constexpr int unsetRate = -1;
    static constexpr int fastestRate = 1000;
    // A Level moves in tens: ten steps from silent to full.
    static constexpr int levelStep = 10;

    static constexpr SettingRow table[] = {
        {Setting::Fps, "fps", SettingKind::Rate, unsetRate, LoopPacer::slowestRate, fastestRate,
         nullptr, "Loop setting", "Frame rate"},
        {Setting::Fullscreen, "fullscreen", SettingKind::Switch, 0, 0, 1,
         "the game opens in a window", "Screen setting", "Fullscreen"},
        {Setting::Sound, "sound", SettingKind::Switch, 1, 0, 1, "sound stays on", "Sound setting",
         "Sound"},
        {Setting::PadDeadZone, "pad.deadzone", SettingKind::Fraction, config::pad::deadZone, 0.0,
         0.9, "the dead zone stays {}", "Pad setting"},
        // 100 is the mix as it always was; each step down is 4 dB, 0 silent.
        {Setting::MusicVolume, "music.volume", SettingKind::Level, 100, 0, 100,
         "the music stays at {}", "Volume setting", "Music volume"},
        {Setting::EffectsVolume, "effects.volume", SettingKind::Level, 100, 0, 100,
         "the effects stay at {}", "Volume setting", "Effects volume"},
        {Setting::Classic, "classic", SettingKind::Switch, 0, 0, 1, "the additions stay on",
         "Classic setting", "Classic"},
        {Setting::Prompts, "prompts", SettingKind::Switch, 1, 0, 1, "the prompts stay on",
         "Prompt setting", "Prompts"},
        {Setting::PromptsAlways, "prompts.always", SettingKind::Switch, 0, 0, 1,
         "the prompts stay to the first runs", "Prompt setting", "Prompts on every run"},
        {Setting::PromptRuns, "prompts.runs", SettingKind::Whole, 0, 0, 1000000, nullptr,
         "Prompt count"},
        {Setting::PromptsLearnt, "prompts.learnt", SettingKind::Whole, 0, 0, 15, nullptr,
         "Prompts learnt"},
        {Setting::EdgeWarning, "edge.warning", SettingKind::Switch, 1, 0, 1,
         "the torpedo's warning stays on", "Warning setting", "Torpedo edge warning"},
        {Setting::ReducedMotion, "reduced.motion", SettingKind::Switch, 0, 0, 1,
         "motion stays as it is", "Motion setting", "Reduced motion"},
        {Setting::Ghost, "ghost", SettingKind::Switch, 1, 0, 1, "the ghost stays on",
         "Ghost setting", "Ghost of the day's best"},
        {Setting::Board, "board", SettingKind::Url, 0, 0, 200, "no board is used", "Board setting"},
        {Setting::BoardName, "board.name", SettingKind::Text, 0, 0, 24,
         "the dives are sent as Anonymous", "Board setting"},
    };
    static constexpr std::size_t count = std::size(table);

    static constexpr const SettingRow& row(Setting setting) {
        return table[static_cast<int>(setting)];
    }
    static constexpr std::span<const SettingRow> rows() { return table; }
    // The row whose line has this name, or none.
    static const SettingRow* byName(std::string_view name);

    // One row a setting, in the order of Setting, each default within its
    // bounds (or the unset rate) and each name unique.
    static constexpr bool wellFormed() {
        if (count != static_cast<std::size_t>(settingCount))
            return false;
        for (std::size_t i = 0; i < count; ++i) {
            const SettingRow& r = table[i];
            if (static_cast<std::size_t>(r.setting) != i || !r.name || !*r.name || !r.what ||
                r.least > r.most)
                return false;
            const bool unset = r.kind == SettingKind::Rate && r.byDefault == unsetRate;
            if (!unset && (r.byDefault < r.least || r.byDefault > r.most))
                return false;
            for (std::size_t j = 0; j < i; ++j)
                if (std::string_view(table[j].name) == r.name)
                    return false;
        }
        return true;
    }
};

static_assert(SettingsTable::wellFormed(),
              "one row a setting, in the order of Setting, defaults within bounds");
