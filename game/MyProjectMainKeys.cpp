// The game's states and what each key does in them.
#include "MyProjectMain.h"

#include <cmath>

#include "Flare.h"
#include "GameConfig.h"
#include "GameObjectManager.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"
#include "Waves.h"

namespace {
namespace keys = config::keys;
namespace speed = config::speed;
namespace terrain = config::terrain;
} // namespace

void MyProjectMain::setState(GameState newState) {
    GameState previous = state;
    state = newState;
    rebuildObjectList();

    bool moving = newState == GameState::Menu || newState == GameState::Playing ||
                  newState == GameState::Help;
    nearTerrain->speed = moving ? speed::nearTerrain : 0.0;
    farTerrain->speed = moving ? speed::farTerrain : 0.0;
    waves->speed = moving ? speed::waves : 0.0;
    submarine->frozen = newState != GameState::Playing;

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
    keySinceStep = true;
    if (key == keys::quit)
        setExitCode(0);
    if (key == keys::sound)
        toggleSound();
    switch (state) {
    case GameState::Menu:
        onMenuKey(key);
        break;
    case GameState::Playing:
        onPlayingKey(key);
        break;
    case GameState::GameOver:
        onGameOverKey(key);
        break;
    case GameState::Paused:
        onPausedKey(key);
        break;
    case GameState::Help:
        onHelpKey(key);
        break;
    }
}

void MyProjectMain::onMenuKey(int key) {
    if (key == keys::play)
        beginRun();
    else if (key == keys::help)
        setState(GameState::Help);
}

void MyProjectMain::onPlayingKey(int key) {
    if (key == keys::flare) {
        releaseFlare();
    } else if (key == keys::play) {
        pauseRun();
    }
}

void MyProjectMain::onGameOverKey(int key) {
    if (key == keys::restart)
        restart();
    else if (key == keys::menu)
        backToMenu();
}

void MyProjectMain::onPausedKey(int key) {
    if (key == keys::play) {
        setState(GameState::Playing);
        resumeClock();
    }
}

void MyProjectMain::onHelpKey(int key) {
    if (key == keys::help)
        setState(GameState::Menu);
}

void MyProjectMain::resetRunValues() {
    submarine->fuel = config::submarine::fullTank;
    submarine->notifyObservers();
    runModel.playTime = 0.0;
    runModel.distance = 0.0;
    runModel.points = 0;
    nextMilestone = config::run::milestoneMetres;
    bestPoints = runModel.highscore;
}

void MyProjectMain::placeSubmarineAtStart() {
    submarine->setPosition(config::submarine::startX, config::submarine::startY);
    submarine->velocityX = 0.0;
    submarine->velocityY = 0.0;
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
    if (flare->visible)
        return;
    int x = static_cast<int>(std::trunc(submarine->x));
    int y = static_cast<int>(std::trunc(submarine->y + Submarine::image.height()));
    flare->currentScreenX = x;
    flare->x = x;
    flare->currentScreenY = y;
    flare->y = y;
    flare->visible = true;
    flare->sinking = true;
    sound.flareReleased();
    if (Torpedo* torpedo = gameObjectManager->torpedo) {
        torpedo->target = flare;
        torpedo->targetPassed = false;
    }
}
