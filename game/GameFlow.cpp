/*
 * Drives the game from state to state: keys become actions, and each action goes to the handler
 * that the state table names for the current state. Every change of state passes through setState,
 * which relists the objects, keeps the record where the state asks for it, redraws and tells the
 * sound. Around it the run's steps freeze or resume the clock, reset the figures and tell the
 * run's watcher, in an order that matters. The keys and settings panels remember the state they
 * were opened from, and write each change to the settings as it is made.
 */
#include "GameFlow.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "ActionTable.h"
#include "AdditionSettings.h"
#include "BaseEngine.h"
#include "CrashedDialogBox.h"
#include "Flare.h"
#include "GameClock.h"
#include "GameConfig.h"
#include "GameObjectManager.h"
#include "GameSound.h"
#include "InputMap.h"
#include "KeyLabel.h"
#include "KeysDialogBox.h"
#include "MainDialogBox.h"
#include "RecordKeeper.h"
#include "RunRecorder.h"
#include "RunRules.h"
#include "Scene.h"
#include "Settings.h"
#include "SettingsDialogBox.h"
#include "StateTable.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"

GameFlow::GameFlow(BaseEngine& engine, Host host, Scene& scene, RunRules& rules, GameClock& clock,
                   RecordKeeper& records, GameSound& sound, InputMap& inputMap)
    : engine(engine), host(std::move(host)), scene(scene), rules(rules), clock(clock),
      records(records), sound(sound), inputMap(inputMap) {}

// The new state is stored before anything else is called, so whatever reads current during the
// change sees the new one; callers that need the old state must save it first.
void GameFlow::setState(GameState newState) {
    const GameState previous = current;
    current = newState;
    host.relist();
    scene.showState(newState);
    if (StateTable::row(newState).keepsRecord)
        records.keepAfterRun(rules.run());
    host.redraw(true);
    sound.director().stateChanged(previous, newState);
}

// For a pause that does not come as an action: the recorder is told here, since onAction, which
// records a player's own pause, is bypassed. Outside play it does nothing.
void GameFlow::pauseRun() {
    if (current != GameState::Playing)
        return;
    if (recorder)
        recorder->pause();
    pause();
}

// The clock stays frozen until onPausedAction resumes it or clearRun does on the way to a restart
// or the menu.
void GameFlow::pause() {
    setState(GameState::Paused);
    clock.freeze(host.now());
}

void GameFlow::endRun(RunEnding ending) {
    // Told before setState, because the change of state may save this run's record, and the
    // watcher compares the run with the one it set out to beat.
    if (runWatch.ended)
        runWatch.ended(ending);
    // The title is chosen before the state changes, so the redraw in setState already shows the
    // right one.
    scene.crashedDialog()->retitle(ending == RunEnding::OutOfFuel ? config::run::outOfFuelTitle
                                                                  : config::run::crashedTitle);
    setState(GameState::GameOver);
    clock.freeze(host.now());
    sound.director().runEnded(ending);
}

// The checks run from the most particular to the general: the fullscreen chord, then the open
// panel's own keys, then the bindings. A key that none of them claims is dropped.
void GameFlow::onKey(int key) {
    KeysDialogBox& panel = *scene.keysDialog();
    // Alt+Enter: fullscreen and back, whatever the bindings (not while the
    // keys panel waits for a key).
    // Alt is read from the key table: the page has no modifier state.
    const bool alt = engine.keyState(SDLK_LALT) || engine.keyState(SDLK_RALT);
    if (key == SDLK_RETURN && alt && !(current == GameState::Keys && panel.isCapturing())) {
        onAction(Action::Fullscreen);
        return;
    }
    // On the keys panel a key is a new binding, or Escape going back.
    if (current == GameState::Keys && (panel.isCapturing() || key == SDLK_ESCAPE ||
                                       key == SDLK_RETURN || !inputMap.actionOfKey(key))) {
        // While the panel waits, even a bound key comes here, so that it can be offered as the new
        // binding. Otherwise a bound key other than Return or Escape falls through to onAction and
        // moves the selection like any action.
        onKeysPanelKey(key);
        return;
    }
    // On the settings panel Return changes the line and Escape goes back.
    if (current == GameState::Settings && (key == SDLK_ESCAPE || key == SDLK_RETURN)) {
        onSettingsPanelKey(key);
        return;
    }
    if (auto action = inputMap.actionOfKey(key))
        onAction(*action);
}

void GameFlow::onAction(Action action) {
    // Recorded before anything acts on it, with the state it was given in, since the handlers
    // below may change current.
    if (recorder)
        recorder->action(action, current, pauseExits);
    // The two panels are excepted so that Quit cannot close the game from them: the settings panel
    // takes it as going back, the keys panel ignores it.
    if (action == Action::Quit && current != GameState::Keys && current != GameState::Settings)
        host.quit();
    if (action == Action::Sound)
        toggleSound();
    if (action == Action::Fullscreen)
        toggleFullscreen();
    // An intercept that returns true keeps the action from the state's handler only; quitting,
    // sound and fullscreen have been dealt with by then.
    if (intercept && intercept(action, current))
        return;
    (this->*StateTable::row(current).onAction)(action);
}

void GameFlow::onMenuAction(Action action) {
    if (action == Action::Play)
        beginRun();
    else if (action == Action::Help)
        setState(GameState::Help);
    else if (action == Action::Keys)
        openKeysPanel();
    else if (action == Action::Records && recordsOffered)
        openRecords();
    else if (action == Action::Settings)
        openSettingsPanel();
}

void GameFlow::onPlayingAction(Action action) {
    if (action == Action::Flare)
        releaseFlare();
    else if (action == Action::Play)
        pause();
}

void GameFlow::onGameOverAction(Action action) {
    if (action == Action::Restart)
        restart();
    else if (action == Action::Menu)
        backToMenu();
}

void GameFlow::onPausedAction(Action action) {
    if (action == Action::Play) {
        // The clock resumes from the game time it was frozen at, so the length of the pause is
        // never played.
        setState(GameState::Playing);
        clock.resume(host.now());
    } else if (pauseExits && (action == Action::Restart || action == Action::Menu)) {
        // The pause saved a beaten record already, as a run's end does.
        if (runWatch.left)
            runWatch.left(action);
        // Only a restart begins a new recorded run here; going to the menu leaves that to a later
        // start.
        if (action == Action::Menu) {
            backToMenu();
            return;
        }
        // The run left is taken; the tape's next run begins here.
        if (recorder)
            recorder->beginRun();
        // restart also resumes the clock through clearRun, which is why this branch does not do it
        // itself.
        restart();
    }
}

void GameFlow::onHelpAction(Action action) {
    if (action == Action::Help)
        setState(GameState::Menu);
    else if (action == Action::Keys)
        openKeysPanel();
    else if (action == Action::Records && recordsOffered)
        openRecords();
}

void GameFlow::openRecords() {
    // Saved before setState overwrites current. The list opens from the menu or the help, and
    // closing it returns to whichever it was.
    recordsReturn = current;
    // Filled before the state changes, so that the first redraw shows the present records.
    if (fillRecords)
        fillRecords();
    setState(GameState::Records);
}

void GameFlow::onRecordsAction(Action action) {
    if (action == Action::Records || action == Action::Menu || action == Action::Help)
        setState(recordsReturn);
}

// Reads the pad's buttons afresh at each opening, and notes the state to go back to before
// setState replaces it.
void GameFlow::openKeysPanel() {
    keysReturn = current;
    scene.keysDialog()->open();
    scene.keysDialog()->showPadButtons(padButtons());
    setState(GameState::Keys);
}

void GameFlow::onKeysAction(Action action) {
    KeysDialogBox& panel = *scene.keysDialog();
    // While a key is awaited, actions are ignored; the answer comes through onKeysPanelKey or
    // onPadButton instead.
    if (panel.isCapturing())
        return;
    if (action == Action::Up)
        panel.moveSelection(-1);
    else if (action == Action::Down)
        panel.moveSelection(1);
    else if (action == Action::Flare)
        panel.awaitKey(); // a pad's button asks for a key too
    else if (action == Action::Help || action == Action::Menu || action == Action::Keys) {
        setState(keysReturn);
        return;
    } else {
        return;
    }
    // Reached only when the panel itself changed; the path that leaves it returned earlier, as
    // setState redraws.
    host.redraw(true);
}

// The array is indexed by the action's number, and holds one entry for each action.
std::array<int, actionCount> GameFlow::padButtons() const {
    std::array<int, actionCount> buttons{};
    for (int i = 0; i < actionCount; ++i)
        buttons[i] = inputMap.padButtonOf(static_cast<Action>(i));
    return buttons;
}

// Returns true when the panel took the button, even if it refused it, and false when no binding is
// awaited, so the caller can tell whether the press is still to be handled.
bool GameFlow::onPadButton(int button) {
    KeysDialogBox& panel = *scene.keysDialog();
    if (current != GameState::Keys || !panel.isCapturing())
        return false;
    const Action action = panel.selectedAction();
    const std::string name = "pad button " + std::to_string(button);
    // Starts as the action itself and is passed to rebindPad, which names through it the action
    // that already has the button; it is read only in the InUse case.
    Action holder = action;
    switch (inputMap.rebindPad(action, button, &holder)) {
    case InputMap::Rebind::Done:
        panel.keyTaken(std::string(ActionTable::row(action).title) + " is now " + name);
        panel.showPadButtons(padButtons());
        // Only the rebound action's line is written, and only on success; a refusal leaves the
        // file alone.
        records.settings().changeLines({{InputMap::padSettingsKey(action), std::to_string(button)}},
                                       "Pad settings");
        break;
    case InputMap::Rebind::InUse:
        panel.refuse("Refused: " + name + " is taken by " + ActionTable::row(holder).title);
        break;
    default:
        panel.refuse("Refused: " + name + " cannot be used");
        break;
    }
    host.redraw(true);
    return true;
}

void GameFlow::onKeysPanelKey(int key) {
    KeysDialogBox& panel = *scene.keysDialog();
    if (!panel.isCapturing()) {
        if (key == SDLK_ESCAPE) {
            setState(keysReturn);
            return;
        }
        // With no key awaited, Return starts the wait and other keys are ignored without a redraw.
        if (key != SDLK_RETURN)
            return;
        panel.awaitKey();
        host.redraw(true);
        return;
    }
    const Action action = panel.selectedAction();
    const char* title = ActionTable::row(action).title;
    Action holder = action;
    // Escape counts as Done without calling rebind, so it cancels: the binding stays, the panel
    // says "Unchanged" and nothing is saved. It follows that Escape cannot be bound from this
    // panel.
    switch (key == SDLK_ESCAPE ? InputMap::Rebind::Done : inputMap.rebind(action, key, &holder)) {
    case InputMap::Rebind::Done:
        panel.keyTaken(key == SDLK_ESCAPE ? std::string("Unchanged")
                                          : std::string(title) + " is now " + KeyLabel::of(key));
        if (key != SDLK_ESCAPE)
            // Only the line that changed: another game sharing the file
            // keeps its own bindings.
            records.settings().changeLines(inputMap.entry(action), "Key settings");
        break;
    case InputMap::Rebind::InUse:
        panel.refuse("Refused: " + KeyLabel::of(key) + " is taken by " +
                     ActionTable::row(holder).title);
        break;
    default:
        panel.refuse("Refused: " + KeyLabel::of(key) + " cannot be used");
        break;
    }
    host.redraw(true);
}

void GameFlow::toggleSound() {
    // The setting is written first because showAdditions reads it back to decide on the status
    // bar's mark.
    records.settings().setOn(Setting::Sound, sound.toggle());
    showAdditions();
    if (current == GameState::Settings)
        refreshSettingsPanel();
}

void GameFlow::toggleFullscreen() {
    engine.setFullscreen(!engine.isFullscreen());
    // Stores what the engine reports after the switch, not what was asked for, so a switch that
    // did not happen is not saved as if it had.
    records.settings().setOn(Setting::Fullscreen, engine.isFullscreen());
    if (current == GameState::Settings)
        refreshSettingsPanel();
}

bool GameFlow::classic() const {
    // The settings' switch, or the test command's FATHOMDRIFT_CLASSIC=1.
    return AdditionSettings::from(records.settings()).classic;
}

// Brings the menu's settings entry, the status bar's sound mark and the touch wording in line with
// the present settings. It must run again after a change to any of them, as toggleSound and
// changeSetting do. The menu and the status bar may be null.
void GameFlow::showAdditions() {
    const bool additions = !classic();
    if (MainDialogBox* menu = scene.mainDialog())
        menu->offerSettings(additions);
    if (StatusBar* bar = scene.statusBar())
        bar->markSoundOff(additions && !records.settings().isOn(Setting::Sound));
    scene.speakTouch(additions && touchWords);
}

// The settings that have a title, in table order. A line's index on the panel is an index into
// this list, so settingsLines and changeSetting must both take their order from here.
std::vector<Setting> GameFlow::panelSettings() {
    std::vector<Setting> listed;
    for (const SettingRow& row : SettingsTable::rows())
        if (row.title)
            listed.push_back(row.setting);
    return listed;
}

namespace {
// The frame rates the panel offers; the file takes any from 30 up.
constexpr int panelRates[] = {30, 60, 75, 120, 144};

// A rate never set in the file is shown as the pacer's present rate, so the panel tells what is
// really in use.
int shownRate(const Settings& settings, BaseEngine& engine) {
    const int rate = settings.whole(Setting::Fps);
    return rate == SettingsTable::unsetRate ? engine.getPacer().rate() : rate;
}
} // namespace

// Builds the text of each line from the saved settings: a rate of 60 reads "60 a second", a switch
// "On" or "Off", and other kinds show their stored text.
std::vector<SettingsDialogBox::Line> GameFlow::settingsLines() const {
    const Settings& settings = records.settings();
    std::vector<SettingsDialogBox::Line> lines;
    for (Setting setting : panelSettings()) {
        const SettingRow& row = SettingsTable::row(setting);
        std::string value;
        switch (row.kind) {
        case SettingKind::Switch:
            value = settings.isOn(setting) ? "On" : "Off";
            break;
        case SettingKind::Rate: {
            const int rate = shownRate(settings, engine);
            value = rate == LoopPacer::uncapped ? "No cap" : std::to_string(rate) + " a second";
            break;
        }
        default:
            value = settings.text(setting);
            break;
        }
        lines.push_back({row.title, value});
    }
    return lines;
}

void GameFlow::refreshSettingsPanel() {
    scene.settingsDialog()->refresh(settingsLines());
}

void GameFlow::openSettingsPanel() {
    settingsReturn = current;
    SettingsDialogBox& panel = *scene.settingsDialog();
    panel.open(settingsLines());
    // The hint is built at each opening from the present bindings, so a key changed on the keys
    // panel is named correctly here.
    panel.hintWith(panel.speaksTouch()
                       ? std::string("Tap the buttons to choose and change")
                       : inputMap.label(Action::Up) + "/" + inputMap.label(Action::Down) +
                             " choose, " + inputMap.label(Action::Left) + "/" +
                             inputMap.label(Action::Right) + " change, " +
                             inputMap.label(Action::Settings) + " goes back");
    setState(GameState::Settings);
}

// Left and Right stop at the ends of a range, while Flare wraps round, since a single button that
// only goes up could not otherwise reach the lower values.
void GameFlow::onSettingsAction(Action action) {
    SettingsDialogBox& panel = *scene.settingsDialog();
    if (action == Action::Up)
        panel.moveSelection(-1);
    else if (action == Action::Down)
        panel.moveSelection(1);
    else if (action == Action::Left)
        changeSetting(-1, false);
    else if (action == Action::Right)
        changeSetting(1, false);
    else if (action == Action::Flare)
        changeSetting(1, true); // a pad's button or a tap changes it too
    else if (action == Action::Settings || action == Action::Menu || action == Action::Quit) {
        setState(settingsReturn);
        return;
    } else {
        return;
    }
    host.redraw(true);
}

// onKey sends only Escape and Return here, so whatever is not Escape changes the selected line,
// with wrapping.
void GameFlow::onSettingsPanelKey(int key) {
    if (key == SDLK_ESCAPE) {
        setState(settingsReturn);
        return;
    }
    changeSetting(1, true);
    host.redraw(true);
}

// by is the direction, 1 or -1, and wrap lets a step past the top start again at the bottom. Each
// change is saved and, apart from most switches, applied at once; the panel's lines are rebuilt at
// the end.
void GameFlow::changeSetting(int by, bool wrap) {
    SettingsDialogBox& panel = *scene.settingsDialog();
    const std::vector<Setting> listed = panelSettings();
    const int at = panel.selectedLine();
    // Guards the lookup below against a selection outside the list.
    if (at < 0 || at >= static_cast<int>(listed.size()))
        return;
    const Setting setting = listed[at];
    const SettingRow& row = SettingsTable::row(setting);
    Settings& settings = records.settings();
    panel.say("");
    switch (row.kind) {
    case SettingKind::Switch:
        // Sound and fullscreen share the toggles their actions use, so the device, the setting and
        // the panel change together.
        if (setting == Setting::Sound)
            toggleSound();
        else if (setting == Setting::Fullscreen)
            toggleFullscreen();
        else {
            settings.setOn(setting, !settings.isOn(setting));
            // The panel's own additions follow at once; the game's rules
            // and the other additions take it from the next start.
            showAdditions();
            panel.say("Kept; it takes full effect at the next start");
        }
        break;
    case SettingKind::Level: {
        const int step = SettingsTable::levelStep;
        int level = settings.whole(setting) + by * step;
        // Checked before the clamp, which would hide the overshoot. If the step were 10 and the
        // most 100, a level of 100 would go to the least with wrap, and stay at 100 without it.
        if (wrap && level > row.most)
            level = static_cast<int>(row.least);
        level = std::clamp(level, static_cast<int>(row.least), static_cast<int>(row.most));
        settings.change(setting, std::to_string(level));
        sound.setLevels(settings.whole(Setting::MusicVolume),
                        settings.whole(Setting::EffectsVolume));
        break;
    }
    case SettingKind::Rate: {
        const int now = shownRate(settings, engine);
        const int count = static_cast<int>(std::size(panelRates));
        // The offered rate at or past the present one, then one step on.
        int index = 0;
        // From 60, a step up finds index 1 and moves on to 75. From 100, which is not offered, it
        // finds 120 and stays there, while a step down gives 75. From 144, a step up wraps to 30,
        // or stays at 144 without wrap.
        while (index < count - 1 && panelRates[index] < now)
            ++index;
        if (by > 0 && panelRates[index] <= now)
            ++index;
        else if (by < 0)
            --index;
        if (wrap && index >= count)
            index = 0;
        index = std::clamp(index, 0, count - 1);
        settings.change(setting, std::to_string(panelRates[index]));
        engine.getPacer().setRate(panelRates[index]);
        break;
    }
    default:
        break;
    }
    refreshSettingsPanel();
}

// Starts from the menu, where backToMenu has already dropped the last run's items and resumed the
// clock, so only the figures and the positions are set here.
void GameFlow::beginRun() {
    setState(GameState::Playing);
    resetRunValues();
    placeRunStart();
    if (runWatch.begun)
        runWatch.begun();
}

// Unlike beginRun it comes from a finished or paused run, so it needs the whole of clearRun. The
// watcher is told last, when the new run's figures and positions are in place.
void GameFlow::restart() {
    setState(GameState::Playing);
    clearRun();
    placeRunStart();
    if (runWatch.begun)
        runWatch.begun();
}

// Clears the run on the way out, which is what lets beginRun do without it.
void GameFlow::backToMenu() {
    setState(GameState::Menu);
    clearRun();
}

void GameFlow::clearRun() {
    resetRunValues();
    scene.submarine()->flare()->reset();
    scene.items()->reset();
    // The engine no longer lists the dropped items and torpedo.
    host.relist();
    // Does nothing if the clock is not frozen; after a pause or a run's end it lets game time go
    // on from where it stood.
    clock.resume(host.now());
}

void GameFlow::resetRunValues() {
    scene.submarine()->refuel();
    rules.resetFigures();
}

// Done only when a run starts; clearRun alone leaves the submarine and the terrain where they
// were.
void GameFlow::placeRunStart() {
    Submarine& submarine = *scene.submarine();
    submarine.setPosition(config::submarine::startX, config::submarine::startY);
    submarine.stop();
    scene.nearTerrain()->placeAt(config::terrain::runStartOffset);
}

void GameFlow::releaseFlare() {
    Submarine& submarine = *scene.submarine();
    Flare* flare = submarine.flare();
    const int x = static_cast<int>(std::trunc(submarine.x));
    // The flare leaves from the image's lower edge: with y at 100.7 and a height of 40, the sum
    // 140.7 becomes 140.
    const int y = static_cast<int>(std::trunc(submarine.y + Submarine::image.height()));
    // When release gives false, there is no sound, the watcher is not told and the torpedo keeps
    // its target.
    if (!flare->release(x, y))
        return;
    sound.director().flareReleased();
    if (runWatch.flare)
        runWatch.flare();
    // There may be no torpedo, in which case the flare is spent without diverting anything.
    if (Torpedo* torpedo = scene.items()->torpedo)
        torpedo->divert(flare);
}
