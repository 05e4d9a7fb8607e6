#include "GameFlow.h"

#include <cmath>
#include <string>

#include "ActionTable.h"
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
#include "RecordKeeper.h"
#include "RunRecorder.h"
#include "RunRules.h"
#include "Scene.h"
#include "StateTable.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"

GameFlow::GameFlow(BaseEngine& engine, Host host, Scene& scene, RunRules& rules, GameClock& clock,
                   RecordKeeper& records, GameSound& sound, InputMap& inputMap)
    : engine(engine), host(std::move(host)), scene(scene), rules(rules), clock(clock),
      records(records), sound(sound), inputMap(inputMap) {}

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

void GameFlow::pauseRun() {
    if (current != GameState::Playing)
        return;
    if (recorder)
        recorder->pause();
    pause();
}

void GameFlow::pause() {
    setState(GameState::Paused);
    clock.freeze(host.now());
}

void GameFlow::endRun(RunEnding ending) {
    if (runWatch.ended)
        runWatch.ended(ending);
    scene.crashedDialog()->retitle(ending == RunEnding::OutOfFuel ? config::run::outOfFuelTitle
                                                                  : config::run::crashedTitle);
    setState(GameState::GameOver);
    clock.freeze(host.now());
    sound.director().runEnded(ending);
}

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
        onKeysPanelKey(key);
        return;
    }
    if (auto action = inputMap.actionOfKey(key))
        onAction(*action);
}

void GameFlow::onAction(Action action) {
    if (recorder)
        recorder->action(action, current);
    if (action == Action::Quit && current != GameState::Keys)
        host.quit();
    if (action == Action::Sound)
        toggleSound();
    if (action == Action::Fullscreen)
        toggleFullscreen();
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
        setState(GameState::Playing);
        clock.resume(host.now());
    } else if (pauseExits && (action == Action::Restart || action == Action::Menu)) {
        // The pause saved a beaten record already, as a run's end does.
        if (runWatch.left)
            runWatch.left();
        action == Action::Restart ? restart() : backToMenu();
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
    recordsReturn = current;
    if (fillRecords)
        fillRecords();
    setState(GameState::Records);
}

void GameFlow::onRecordsAction(Action action) {
    if (action == Action::Records || action == Action::Menu || action == Action::Help)
        setState(recordsReturn);
}

void GameFlow::openKeysPanel() {
    keysReturn = current;
    scene.keysDialog()->open();
    setState(GameState::Keys);
}

void GameFlow::onKeysAction(Action action) {
    KeysDialogBox& panel = *scene.keysDialog();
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
    host.redraw(true);
}

void GameFlow::onKeysPanelKey(int key) {
    KeysDialogBox& panel = *scene.keysDialog();
    if (!panel.isCapturing()) {
        if (key == SDLK_ESCAPE) {
            setState(keysReturn);
            return;
        }
        if (key != SDLK_RETURN)
            return;
        panel.awaitKey();
        host.redraw(true);
        return;
    }
    const Action action = panel.selectedAction();
    const char* title = ActionTable::row(action).title;
    Action holder = action;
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
    records.settings().setOn(Setting::Sound, sound.toggle());
}

void GameFlow::toggleFullscreen() {
    engine.setFullscreen(!engine.isFullscreen());
    records.settings().setOn(Setting::Fullscreen, engine.isFullscreen());
}

void GameFlow::beginRun() {
    setState(GameState::Playing);
    resetRunValues();
    placeRunStart();
    if (runWatch.begun)
        runWatch.begun();
}

void GameFlow::restart() {
    setState(GameState::Playing);
    clearRun();
    placeRunStart();
    if (runWatch.begun)
        runWatch.begun();
}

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
    clock.resume(host.now());
}

void GameFlow::resetRunValues() {
    scene.submarine()->refuel();
    rules.resetFigures();
}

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
    const int y = static_cast<int>(std::trunc(submarine.y + Submarine::image.height()));
    if (!flare->release(x, y))
        return;
    sound.director().flareReleased();
    if (runWatch.flare)
        runWatch.flare();
    if (Torpedo* torpedo = scene.items()->torpedo)
        torpedo->divert(flare);
}
