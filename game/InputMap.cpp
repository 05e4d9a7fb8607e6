/*
 * Maps keys and pad buttons to actions through two arrays indexed by action, where -1 stands for
 * no binding. The constructor fills both from the action table; load and loadPad then lay the
 * settings file's lines over defaults, row by row, so an earlier row can take a binding that a
 * later one still holds. Both resolve such clashes so that two actions can swap. load starts the
 * whole map afresh, pads included, so loadPad has to come after it.
 */
#include "InputMap.h"

#include <SDL.h>

#include <cstdio>

#include "ActionTable.h"
#include "KeyLabel.h"

InputMap::InputMap() {
    for (const auto& row : ActionTable::rows()) {
        keys[static_cast<int>(row.action)] = row.defaultKey;
        pads[static_cast<int>(row.action)] = row.padButton;
    }
}

// The check for a negative button matters: without it, asking for -1 would find the first action
// that has no button.
std::optional<Action> InputMap::actionOfPadButton(int button) const {
    for (int i = 0; i < actionCount; ++i)
        if (button >= 0 && pads[i] == button)
            return static_cast<Action>(i);
    return std::nullopt;
}

std::string InputMap::padSettingsKey(Action action) {
    return std::string("pad.") + ActionTable::row(action).name;
}

// A refusal changes nothing, and holder is written only on InUse. Giving an action the button it
// already has is Done, not a clash.
InputMap::Rebind InputMap::rebindPad(Action action, int button, Action* holder) {
    if (!rebindable(action))
        return Rebind::Fixed;
    if (button < 0 || button >= mostPadButtons)
        return Rebind::Unnamed;
    const auto current = actionOfPadButton(button);
    if (current && *current != action) {
        if (holder)
            *holder = *current;
        return Rebind::InUse;
    }
    pads[static_cast<int>(action)] = button;
    return Rebind::Done;
}

void InputMap::loadPad(const std::array<int, actionCount>& defaults, const SettingsFile& settings) {
    pads = defaults;
    for (const auto& row : ActionTable::rows()) {
        const auto value = settings.get(padSettingsKey(row.action));
        if (!value)
            continue;
        const std::string& text = *value;
        // At most two digits and no sign, so stoi can neither throw nor overflow; the upper limit
        // is left to rebindPad.
        const bool digits = !text.empty() && text.size() <= 2 &&
                            text.find_first_not_of("0123456789") == std::string::npos;
        const int button = digits ? std::stoi(text) : -1;
        if (button >= 0 && button == padButtonOf(row.action))
            continue;
        // A button the layout gives another action moves here; that one
        // goes without, unless its own line gives it another (a swap).
        Action holder = row.action;
        // Say A has button 0 and B has 1, and the lines ask for A=1, B=0. A's row finds B in the
        // way, B's line wants another button, so B drops to -1 and A gets 1. B's row then finds 0
        // free. If B's line also said 1, B would keep it and A's line would be reported.
        Rebind result = button < 0 ? Rebind::Unnamed : rebindPad(row.action, button, &holder);
        const auto holderLine = settings.get(padSettingsKey(holder));
        if (result == Rebind::InUse && (!holderLine || *holderLine != text)) {
            pads[static_cast<int>(holder)] = -1;
            result = rebindPad(row.action, button);
        }
        if (result != Rebind::Done)
            std::fprintf(stderr, "Setting %s=%s not usable; %s stays on button %d\n",
                         padSettingsKey(row.action).c_str(), text.c_str(), row.name,
                         padButtonOf(row.action));
    }
}

std::optional<Action> InputMap::actionOfKey(int key) const {
    for (int i = 0; i < actionCount; ++i)
        if (keys[i] == key)
            return static_cast<Action>(i);
    return std::nullopt;
}

std::string InputMap::label(Action action) const {
    return KeyLabel::of(keyOf(action));
}

// Escape is turned down before the clash check, so it is Reserved whoever holds it. As with the
// pad, a refusal leaves the bindings alone and the caller learns the holder only on InUse.
InputMap::Rebind InputMap::rebind(Action action, int key, Action* holder) {
    if (!rebindable(action))
        return Rebind::Fixed;
    if (key == SDLK_ESCAPE)
        return Rebind::Reserved;
    if (KeyLabel::name(key).empty())
        return Rebind::Unnamed;
    const auto current = actionOfKey(key);
    if (current && *current != action) {
        if (holder)
            *holder = *current;
        return Rebind::InUse;
    }
    keys[static_cast<int>(action)] = key;
    return Rebind::Done;
}

std::string InputMap::settingsKey(Action action) {
    return std::string("key.") + ActionTable::row(action).name;
}

void InputMap::load(const SettingsFile& settings) {
    *this = InputMap();
    for (const auto& row : ActionTable::rows()) {
        const auto value = settings.get(settingsKey(row.action));
        if (!value || KeyLabel::parse(*value) == keyOf(row.action))
            continue;
        const int key = KeyLabel::parse(*value);
        // A key an earlier entry took back from its default owner is freed
        // below, so bindings that swap two keys both load.
        Action holder = row.action;
        const Rebind result = key < 0 ? Rebind::Unnamed : rebind(row.action, key, &holder);
        // Stricter than loadPad: the holder gives up its key only if it has an entry of its own
        // that differs, since an action may not end up without a key. With no such entry, this
        // row's request is refused and reported.
        if (result == Rebind::InUse && settings.get(settingsKey(holder)) &&
            KeyLabel::parse(*settings.get(settingsKey(holder))) != key) {
            keys[static_cast<int>(holder)] = -1;
            keys[static_cast<int>(row.action)] = key;
            continue;
        }
        // An action whose key an earlier entry took has none for now: it
        // gets its default back below, with every other.
        if (result != Rebind::Done)
            std::fprintf(stderr, "Setting %s=%s not usable; %s stays on %s\n",
                         settingsKey(row.action).c_str(), SettingsFile::shown(*value).c_str(),
                         row.name,
                         (keyOf(row.action) < 0 ? InputMap() : *this).label(row.action).c_str());
    }
    // An action freed for a swap whose other half did not load: all back
    // to the defaults rather than a key with no action or two.
    for (int key : keys)
        if (key < 0) {
            // For example, A took F from B, but B's own entry names Escape: rebind refuses it and
            // B is still at -1 here.
            std::fprintf(stderr, "Key settings do not fit together; the default keys apply\n");
            *this = InputMap();
            return;
        }
}

// rebind accepts only keys that have a name, so a binding it made gives load a value to parse.
SettingsFile::Entries InputMap::entry(Action action) const {
    return {{settingsKey(action), KeyLabel::name(keyOf(action))}};
}
