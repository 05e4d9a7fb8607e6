#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Action.h"

// Every action with its name in the settings file, its title, its default
// key and its pad buttons, as Action.h declares them: the one table that
// bindings, panels, --help, the settings and the page are spelled from.
class ActionTable {
  public:
    struct Row {
        Action action;
        const char* name;  // settings key "key.<name>"; the page's name
        const char* title; // on the keys panel
        int defaultKey;    // SDL key symbol
        int padButton;     // desktop pad button (Linux xpad numbering), -1 none
        int webButton;     // standard-mapping button in the page, -1 none
    };

    static constexpr Row table[] = {
#define FATHOMDRIFT_ACTION_ROW(id, name, title, key, padButton, webButton)                         \
    {Action::id, name, title, key, padButton, webButton},
        FATHOMDRIFT_ACTIONS(FATHOMDRIFT_ACTION_ROW)
#undef FATHOMDRIFT_ACTION_ROW
    };

    static constexpr const Row& row(Action action) {
        return table[static_cast<int>(action)];
    }
    static std::span<const Row> rows() {
        return table;
    }
    static std::optional<Action> byName(const std::string& name);
    // The action of a desktop pad's button, or of a page pad's (web).
    static std::optional<Action> ofPadButton(int button, bool web);

    // The label of an action's default key (what a panel shows without a
    // game's bindings, as in tests).
    static std::string defaultLabel(Action action);

    // Names, default keys and pad buttons each belong to one action only.
    static constexpr bool wellFormed() {
        for (int i = 0; i < actionCount; ++i)
            for (int j = 0; j < i; ++j) {
                const Row& a = table[i];
                const Row& b = table[j];
                if (std::string_view(a.name) == b.name || a.defaultKey == b.defaultKey ||
                    (a.padButton >= 0 && a.padButton == b.padButton) ||
                    (a.webButton >= 0 && a.webButton == b.webButton))
                    return false;
            }
        return true;
    }
};

static_assert(ActionTable::wellFormed(), "each action's name, key and pad buttons its own");
