// The game's states and what each key does in them.
#include "MyProjectMain.h"

#include <cmath>

#include "Flare.h"
#include "GameConfig.h"
#include "GameObjectManager.h"
#include "InputEvent.h"
#include "KeysDialogBox.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"
#include "Waves.h"

namespace {
namespace terrain = config::terrain;
} // namespace

void MyProjectMain::setState(GameState newState) {
    GameState previous = state;
    state = newState;
    rebuildObjectList();

    bool moving = newState == GameState::Menu || newState == GameState::Playing ||
                  newState == GameState::Help || newState == GameState::Keys;
    nearTerrain->scroll(moving);
    farTerrain->scroll(moving);
    waves->scroll(moving);
    if (newState == GameState::Playing)
        submarine->thaw();
    else
        submarine->freeze();

    // A save that failed earlier is tried again with the new one.
    if ((newState == GameState::GameOver || newState == GameState::Paused) &&
        !highscorePath.empty() && !writeRecordIfBeaten())
        recordSave.retry(true);

    requestRedraw(true);
    sound.stateChanged(previous, newState);
}

void MyProjectMain::pauseRun() {
    if (state != GameState::Playing)
        return;
    setState(GameState::Paused);
    freezeClock();
}

void MyProjectMain::onFocusChanged(bool gained, int what) {
    // A run left alone without the keyboard would go on unsteered.
    if (!gained && (what & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)))
        pauseRun();
}

void MyProjectMain::onKeyPressed(int key) {
    // A stopped clock's screen is drawn again after any input.
    keySinceStep = true;
    // Alt+Enter: fullscreen and back, whatever the bindings (not while the
    // keys panel waits for a key).
    // Alt is read from the key table: the page has no modifier state.
    const bool alt = keyState(SDLK_LALT) || keyState(SDLK_RALT);
    if (key == SDLK_RETURN && alt && !(state == GameState::Keys && keysDialog->capturing)) {
        onAction(Action::Fullscreen);
        return;
    }
    // On the keys panel a key is a new binding, or Escape going back.
    if (state == GameState::Keys && (keysDialog->capturing || key == SDLK_ESCAPE ||
                                     key == SDLK_RETURN || !inputMap.actionOfKey(key))) {
        onKeysPanelKey(key);
        return;
    }
    if (auto action = inputMap.actionOfKey(key))
        onAction(*action);
}

void MyProjectMain::onInput(const InputEvent& input) {
    if (input.kind == InputEvent::Kind::PadLost) {
        // Nothing the pad held stays held, and the run waits for the player.
        controls.releasePad();
        pauseRun();
        keySinceStep = true;
        return;
    }
    // What a pad or a touch presses is drawn as a key is (a release is not).
    for (Action action : controls.handle(input)) {
        keySinceStep = true;
        onAction(action);
    }
}

void MyProjectMain::onAction(Action action) {
    if (action == Action::Quit && state != GameState::Keys)
        setExitCode(0);
    if (action == Action::Sound)
        toggleSound();
    if (action == Action::Fullscreen)
        toggleFullscreen();
    switch (state) {
    case GameState::Menu:
        onMenuAction(action);
        break;
    case GameState::Playing:
        onPlayingAction(action);
        break;
    case GameState::GameOver:
        onGameOverAction(action);
        break;
    case GameState::Paused:
        onPausedAction(action);
        break;
    case GameState::Help:
        onHelpAction(action);
        break;
    case GameState::Keys:
        onKeysAction(action);
        break;
    }
}

void MyProjectMain::onMenuAction(Action action) {
    if (action == Action::Play)
        beginRun();
    else if (action == Action::Help)
        setState(GameState::Help);
    else if (action == Action::Keys)
        openKeysPanel();
}

void MyProjectMain::onPlayingAction(Action action) {
    if (action == Action::Flare)
        releaseFlare();
    else if (action == Action::Play)
        pauseRun();
}

void MyProjectMain::onGameOverAction(Action action) {
    if (action == Action::Restart)
        restart();
    else if (action == Action::Menu)
        backToMenu();
}

void MyProjectMain::onPausedAction(Action action) {
    if (action == Action::Play) {
        setState(GameState::Playing);
        resumeClock();
    }
}

void MyProjectMain::onHelpAction(Action action) {
    if (action == Action::Help)
        setState(GameState::Menu);
    else if (action == Action::Keys)
        openKeysPanel();
}

void MyProjectMain::resetRunValues() {
    submarine->refuel();
    runModel.playTime = 0.0;
    runModel.distance = 0.0;
    runModel.points = 0;
    nextMilestone = config::run::milestoneMetres;
    bestPoints = runModel.highscore;
}

void MyProjectMain::placeSubmarineAtStart() {
    submarine->setPosition(config::submarine::startX, config::submarine::startY);
    submarine->stop();
}

void MyProjectMain::beginRun() {
    setState(GameState::Playing);
    resetRunValues();
    placeRunStart();
}

void MyProjectMain::restart() {
    setState(GameState::Playing);
    clearRun();
    placeRunStart();
}

void MyProjectMain::backToMenu() {
    setState(GameState::Menu);
    clearRun();
}

void MyProjectMain::clearRun() {
    resetRunValues();
    submarine->flare->reset();
    gameObjectManager->reset();
    // The engine no longer lists the dropped items and torpedo.
    rebuildObjectList();
    resumeClock();
}

void MyProjectMain::placeRunStart() {
    placeSubmarineAtStart();
    nearTerrain->offset = terrain::runStartOffset;
}

void MyProjectMain::releaseFlare() {
    Flare* flare = submarine->flare;
    const int x = static_cast<int>(std::trunc(submarine->x));
    const int y = static_cast<int>(std::trunc(submarine->y + Submarine::image.height()));
    if (!flare->release(x, y))
        return;
    sound.flareReleased();
    if (Torpedo* torpedo = gameObjectManager->torpedo)
        torpedo->divert(flare);
}
