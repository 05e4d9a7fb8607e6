/*
 * Linear lookups over the shared action table, by settings name or by pad button, giving nullopt
 * when no row matches.
 */
#include "ActionTable.h"

#include <SDL.h>

#include "KeyLabel.h"

std::optional<Action> ActionTable::byName(const std::string& name) {
    for (const Row& r : table)
        if (name == r.name)
            return r.action;
    return std::nullopt;
}

std::optional<Action> ActionTable::ofPadButton(int button, bool web) {
    // Unbound rows hold -1, so a negative button must match none.
    for (const Row& r : table)
        if (button >= 0 && (web ? r.webButton : r.padButton) == button)
            return r.action;
    return std::nullopt;
}

std::string ActionTable::defaultLabel(Action action) {
    return KeyLabel::of(row(action).defaultKey);
}
