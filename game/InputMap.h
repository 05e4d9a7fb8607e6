#pragma once
#include <array>
#include <optional>
#include <string>

#include "Action.h"
#include "SettingsFile.h"

// The player's bindings: one key per action, the defaults from the action
// table, kept in the settings file as "key.<action>=<SDL key name>".
class InputMap {
  public:
    InputMap();

    enum class Rebind {
        Done,
        InUse,    // another action holds the key; holder names it
        Reserved, // Escape: it cancels and quits
        Unnamed,  // a key the settings file cannot name
        Fixed,    // Quit stays on Escape
    };

    int keyOf(Action action) const { return keys[static_cast<int>(action)]; }
    // The desktop pad's button of an action (-1: none), and back.
    int padButtonOf(Action action) const { return pads[static_cast<int>(action)]; }
    std::optional<Action> actionOfPadButton(int button) const;
    // A pad's layout's defaults, then its "pad.<action>=N" lines on top.
    void loadPad(const std::array<int, actionCount>& defaults, const SettingsFile& settings);
    // A pad button for an action (Done, InUse with holder, or Fixed).
    Rebind rebindPad(Action action, int button, Action* holder = nullptr);
    static std::string padSettingsKey(Action action);
    static constexpr int mostPadButtons = 32;
    std::optional<Action> actionOfKey(int key) const;
    // The key as the player sees it ("F", "UP").
    std::string label(Action action) const;
    static bool rebindable(Action action) { return action != Action::Quit; }
    Rebind rebind(Action action, int key, Action* holder = nullptr);

    // Reads every binding; an entry that names no key, a reserved key or a
    // key taken already keeps the default, with one line on stderr each.
    void load(const SettingsFile& settings);
    static std::string settingsKey(Action action);
    // Every binding as it goes into the settings file.
    // The one line of an action's binding.
    SettingsFile::Entries entry(Action action) const;

  private:
    std::array<int, actionCount> keys{};
    std::array<int, actionCount> pads{};
};
