/*
 * Keeps one fixed table that ties an action to its settings name, panel title, default key and pad
 * buttons, and answers lookups on it. A row is reached directly by the action's number, while
 * names and pad buttons are found by scanning the rows in order. Key labels come from the running
 * game when there is one and from the table otherwise.
 */
#include "ActionTable.h"

#include <SDL.h>

#include "GameConfig.h"
#include "IGameContext.h"
#include "KeyLabel.h"

namespace {
namespace keys = config::keys;
// Desktop buttons in the Linux xpad numbering (A 0, B 1, X 2, Y 3, LB 4,
// RB 5, Back 6, Start 7); the page's in the W3C standard mapping (Back 8,
// Start 9, the d-pad 12 to 15).
const ActionTable::Row table[actionCount] = {
    {Action::Up, "up", "Up", keys::up, -1, 12},
    {Action::Down, "down", "Down", keys::down, -1, 13},
    {Action::Left, "left", "Left", keys::left, -1, 14},
    {Action::Right, "right", "Right", keys::right, -1, 15},
    {Action::Play, "play", "Play and pause", keys::play, 7, 9},
    {Action::Flare, "flare", "Flare", keys::flare, 0, 0},
    {Action::Help, "help", "Help", keys::help, 3, 3},
    {Action::Menu, "menu", "Menu", keys::menu, 6, 8},
    {Action::Restart, "restart", "Restart", keys::restart, 1, 1},
    {Action::Sound, "sound", "Sound on and off", keys::sound, 2, 2},
    {Action::Quit, "quit", "Quit", keys::quit, -1, -1},
    {Action::Keys, "keys", "Keys panel", keys::keysPanel, -1, -1},
    {Action::Fullscreen, "fullscreen", "Fullscreen", keys::fullscreen, -1, -1},
};
} // namespace

const ActionTable::Row& ActionTable::row(Action action) {
    // The rows must stay in the order of the enum's numbers: Action::Flare is 5 and so reads the
    // sixth row. There is no range check.
    return table[static_cast<int>(action)];
}

std::span<const ActionTable::Row> ActionTable::rows() {
    return table;
}

std::optional<Action> ActionTable::byName(const std::string& name) {
    for (const Row& r : table)
        if (name == r.name)
            return r.action;
    return std::nullopt;
}

std::optional<Action> ActionTable::ofPadButton(int button, bool web) {
    // The test for a negative button matters because -1 marks "no button" in the table; without
    // it, asking for -1 on a desktop pad would answer Up. Button 12 is Up in the page but nothing
    // on a desktop pad.
    for (const Row& r : table)
        if (button >= 0 && (web ? r.webButton : r.padButton) == button)
            return r.action;
    return std::nullopt;
}

std::string ActionTable::label(BaseEngine* engine, Action action) {
    // A null engine skips the game lookup and gets the default key's label too.
    if (IGameContext* game = engine ? IGameContext::of(engine) : nullptr)
        return game->keyLabel(action);
    return KeyLabel::of(row(action).defaultKey);
}
