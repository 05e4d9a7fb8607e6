// The game: construction, set-up and teardown, and the stoppable clock.
// Its other concerns live beside it: MyProjectMainScene.cpp (the scene,
// its pictures and the object list), MyProjectMainKeys.cpp (states and
// keys), MyProjectMainStep.cpp (the run's step, collisions and what
// touching does), MyProjectMainRecord.cpp (the record and the sound setting).
#include "MyProjectMain.h"

#include "GameConfig.h"
#include "GameObjectManager.h"
#include "StatusBar.h"
#include "WindowLossWatch.h"

MyProjectMain::MyProjectMain() : BaseEngine(config::window::maxObjects) {
    clockFrozen = false;
    frozenTime = 0;
    clockOffset = 0;
    state = GameState::Menu;
    bestPoints = 0;
}

MyProjectMain::~MyProjectMain() {
    WindowLossWatch::onConnectionLost(nullptr);
    releaseScene();
}

int MyProjectMain::setUpGame() {
    if (!loadClassImages()) {
        setupFailed = true;
        return 1;
    }
    createObjects();
    rebuildObjectList();
    int distance = 0;
    std::string time;
    if (!highscorePath.empty())
        readHighscore(distance, bestPoints, time);
    // A negative record is a damaged one: shown as none, so any run beats it.
    if (bestPoints < 0)
        bestPoints = 0;
    runModel.highscore = bestPoints;
    prepareBackground();
    setUpSound();
    setUpControls();
    // The X server gone mid-run: the record is kept before the process ends.
    WindowLossWatch::onConnectionLost([this] { keepRecordsAtExit(); });
    return 0;
}

// The tick count wraps after 49.7 days and passes the int sign after 24.8,
// so clock differences are taken modulo 2^32.
int MyProjectMain::gameTime() {
    if (clockFrozen)
        return frozenTime;
    return static_cast<int>(static_cast<Uint32>(getCurrentTime()) -
                            static_cast<Uint32>(clockOffset));
}

void MyProjectMain::freezeClock() {
    if (clockFrozen)
        return;
    frozenTime =
        static_cast<int>(static_cast<Uint32>(getCurrentTime()) - static_cast<Uint32>(clockOffset));
    clockFrozen = true;
}

void MyProjectMain::resumeClock() {
    if (!clockFrozen)
        return;
    clockOffset =
        static_cast<int>(static_cast<Uint32>(getCurrentTime()) - static_cast<Uint32>(frozenTime));
    frozenTime = 0;
    clockFrozen = false;
}

void MyProjectMain::cleanUp() {
    WindowLossWatch::onConnectionLost(nullptr);
    keepRecordsAtExit();
    // The device closes here, before SDL itself shuts down.
    sound.attach(nullptr);
    soundPlayer.reset();
}
