// The game's controls: bindings and the pad set up from the settings file,
// the keys panel, and the pad looked for and watched.
#include "MyProjectMain.h"

#include "ActionTable.h"
#include "KeyLabel.h"
#include "KeysDialogBox.h"
#include "ScreenSettings.h"
#include "SettingsFile.h"
#include "SoundSettings.h"
#include "Submarine.h"

void MyProjectMain::setUpControls() {
    const SettingsFile settings = SettingsFile::read(SoundSettings::pathBeside(highscorePath));
    inputMap.load(settings);
    controls.loadDeadZone(settings);
    // The submarine is given a pointer to this object's member, not its own controls, so it must
    // not steer by it after the game object is gone.
    if (submarine)
        submarine->controls = &controls;
    pad.open();
}

void MyProjectMain::tendControls() {
    keySave.retry(false);
    screenSave.retry(false);
    const Uint32 now = static_cast<Uint32>(getCurrentTime());
    // SDL 1.2 finds a pad plugged in later only by starting its joystick
    // again, which drops the pad in use: only in the menu, and only
    // without one.
    if (pad.isOpen())
        pad.watch(now);
    else if (state == GameState::Menu)
        pad.lookAgain(now);
}

void MyProjectMain::chooseScreen(bool forThisRun) {
    // The settings path is derived from the highscore path, which therefore has to be set before
    // this call.
    setFullscreen(forThisRun ||
                  ScreenSettings::readFullscreen(SoundSettings::pathBeside(highscorePath)));
}

void MyProjectMain::toggleFullscreen() {
    setFullscreen(!isFullscreen());
    const std::string path = SoundSettings::pathBeside(highscorePath);
    // Without a settings path the screen still switches; only the remembering is skipped.
    if (path.empty())
        return;
    // Path and mode are captured by value, so the save does not depend on this call's locals. The
    // mode is read back after the switch, which stores the one in force rather than the one asked
    // for.
    screenSave.save(path, [path, on = isFullscreen()](int waitMs, std::string& why) {
        return ScreenSettings::saveFullscreen(path, on, waitMs, why);
    });
}

std::string MyProjectMain::keyLabel(Action action) {
    return inputMap.label(action);
}

void MyProjectMain::openKeysPanel() {
    // Taken before setState() replaces the state, so that closing the panel can return to it.
    keysReturn = state;
    keysDialog->selected = 0;
    keysDialog->capturing = false;
    keysDialog->message.clear();
    setState(GameState::Keys);
}

void MyProjectMain::onKeysAction(Action action) {
    const int rows = KeysDialogBox::rowCount;
    // While a key is awaited, actions are ignored; otherwise pressing an arrow to bind it could
    // also move the selection.
    if (keysDialog->capturing)
        return;
    if (action == Action::Up)
        keysDialog->selected = (keysDialog->selected + rows - 1) % rows;
    else if (action == Action::Down)
        keysDialog->selected = (keysDialog->selected + 1) % rows;
    else if (action == Action::Flare)
        keysDialog->capturing = true; // a pad's button asks for a key too
    else if (action == Action::Help || action == Action::Menu || action == Action::Keys) {
        setState(keysReturn);
        return;
    } else {
        return;
    }
    // Reached only when the selection moved or a capture began, both of which make the previous
    // message stale.
    keysDialog->message.clear();
    requestRedraw(true);
}

void MyProjectMain::onKeysPanelKey(int key) {
    KeysDialogBox& panel = *keysDialog;
    if (!panel.capturing) {
        if (key == SDLK_ESCAPE) {
            setState(keysReturn);
            return;
        }
        if (key != SDLK_RETURN)
            return;
        panel.capturing = true;
        panel.message.clear();
        requestRedraw(true);
        return;
    }
    const Action action = KeysDialogBox::actionAt(panel.selected);
    const char* title = ActionTable::row(action).title;
    Action holder = action;
    // Escape cancels the capture. It skips rebind(), which would answer Reserved, and borrows the
    // Done branch to leave capture with the binding unchanged.
    switch (key == SDLK_ESCAPE ? InputMap::Rebind::Done : inputMap.rebind(action, key, &holder)) {
    case InputMap::Rebind::Done:
        panel.capturing = false;
        panel.message = key == SDLK_ESCAPE ? std::string("Unchanged")
                                           : std::string(title) + " is now " + KeyLabel::of(key);
        // With no highscore path the new key still applies to this run but is not saved.
        if (key != SDLK_ESCAPE && !highscorePath.empty()) {
            const std::string path = SoundSettings::pathBeside(highscorePath);
            // All the bindings are copied as they stand now and written together, not just the
            // changed one.
            keySave.save(path, [path, entries = inputMap.entries()](int waitMs, std::string& why) {
                return SettingsFile::update(path, entries, waitMs, why);
            });
        }
        break;
    case InputMap::Rebind::InUse:
        // A refusal leaves capturing on, so the next key press is another try for the same action.
        panel.message =
            "Refused: " + KeyLabel::of(key) + " is taken by " + ActionTable::row(holder).title;
        break;
    // Covers Unnamed and Fixed; Reserved cannot arrive here because Escape was taken out above.
    default:
        panel.message = "Refused: " + KeyLabel::of(key) + " cannot be used";
        break;
    }
    requestRedraw(true);
}
