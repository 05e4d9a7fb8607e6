#pragma once
#include <optional>
#include <span>
#include <string>

#include "Action.h"

class BaseEngine;

// Every action with its name in the settings file, its default key and its
// pad button: the one table that bindings, panels, --help and the settings
// are spelled from. A new action is one row here (and what it does in the
// game's state switches).
class ActionTable {
  public:
    struct Row {
        Action action;
        const char* name;  // settings key "key.<name>"
        const char* title; // on the keys panel
        int defaultKey;    // SDL key symbol
        int padButton;     // desktop pad button (Linux xpad numbering), -1 none
        int webButton;     // standard-mapping button in the page, -1 none
    };

    static const Row& row(Action action);
    static std::span<const Row> rows();
    static std::optional<Action> byName(const std::string& name);
    // The action of a desktop pad's button, or of a page pad's (web).
    static std::optional<Action> ofPadButton(int button, bool web);

    // The label of an action's key as the engine's game has it bound (its
    // default on a plain engine, as in tests).
    static std::string label(BaseEngine* engine, Action action);
};
