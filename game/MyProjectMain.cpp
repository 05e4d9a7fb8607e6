#include "MyProjectMain.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "Coin.h"
#include "CrashedDialogBox.h"
#include "Flare.h"
#include "Fuel.h"
#include "GameObjectManager.h"
#include "HelpDialogBox.h"
#include "HighscoreFile.h"
#include "ImageSurface.h"
#include "MainDialogBox.h"
#include "MixerSoundPlayer.h"
#include "NavalMine.h"
#include "PausedDialogBox.h"
#include "Shark.h"
#include "SoundSettings.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"
#include "Waves.h"

namespace {

constexpr int kMaxObjects = 50;
constexpr int kKeyEscape = 27;
constexpr int kKeyF = 102;
constexpr int kKeyH = 104;
constexpr int kKeyM = 109;
constexpr int kKeyP = 112;
constexpr int kKeyR = 114;
constexpr int kKeyS = 115;
// The near layer's chunk surfaces: top row on screen and width of one chunk.
constexpr int kGroundTop = 350;
constexpr int kChunkWidth = 1270;
constexpr double kChunkWidthD = 1270.0;
// One frame of the flare's picture strip.
constexpr int kFlareFrameWidth = 26;
constexpr double kNearSpeed = 70.0;
constexpr double kFarSpeed = 20.0;
constexpr double kWavesSpeed = 80.0;
// A longer gap between two passes is a stall (a stopped process, a machine
// asleep), not play. Ordinary passes stay far below it, even slow ones
// under a sanitizer or a loaded machine (a few hundred ms at most).
constexpr Uint32 kLongestPlayedGap = 1000;

// Pixel test of a picture at (x, y) against one chunk surface of the near
// layer. A layer that is not ready has no surfaces and touches nothing.
bool touchesChunk(SDL_Surface* picture, int x, int y, SDL_Surface* chunk, int chunkX,
                  int pictureWidth = -1) {
    if (!picture || !chunk)
        return false;
    if (pictureWidth < 0)
        return pixelsCollide(2, picture, chunk, x, y, chunkX, kGroundTop);
    return pixelsCollide(2, picture, chunk, x, y, std::min(pictureWidth, picture->w), chunkX,
                         kGroundTop, std::min(kChunkWidth, chunk->w));
}

bool picturesTouch(GameObject* a, GameObject* b) {
    SDL_Surface* sa = a->getImageSurface();
    SDL_Surface* sb = b->getImageSurface();
    if (!sa || !sb)
        return false;
    return pixelsCollide(2, sa, sb, a->getX(), a->getY(), b->getX(), b->getY());
}

} // namespace

MyProjectMain::MyProjectMain() : BaseEngine(kMaxObjects) {
    clockFrozen = false;
    frozenTime = 0;
    clockOffset = 0;
    state = GameState::Menu;
    bestPoints = 0;
}

MyProjectMain::~MyProjectMain() {
    releaseScene();
}

void MyProjectMain::releaseScene() {
    // No view outlives what it shows.
    gameObjectManager = nullptr;
    farTerrain = nearTerrain = nullptr;
    submarine = nullptr;
    waves = nullptr;
    shark1 = shark2 = nullptr;
    statusBar = nullptr;
    mainDialog = nullptr;
    crashedDialog = nullptr;
    pausedDialog = nullptr;
    helpDialog = nullptr;
    // The manager's items go before the ground that notifies it.
    ownedManager.reset();
    ownedScene.clear();
    delete[] objects;
    objects = nullptr;
    objectListChanged = 1;
}

// ---------------------------------------------------------------- scene

bool MyProjectMain::loadClassImages() {
    return Coin::loadImages() && Fuel::loadImages() && NavalMine::loadImages() &&
           Flare::loadImages() && Torpedo::loadImages() && Shark::loadImages() &&
           Submarine::loadImages() && Waves::loadImages();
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
    statusBar->highscore = bestPoints;
    prepareBackground();
    setUpSound();
    return 0;
}

int MyProjectMain::createObjects() {
    releaseScene();
    objects = new DisplayableObject*[kMaxObjects];
    objects[0] = nullptr;
    ownedManager = std::make_unique<GameObjectManager>(this, 50);
    gameObjectManager = ownedManager.get();

    farTerrain = own(std::make_unique<Terrain>(this, width, 600, 0xFF2E6D94));
    farTerrain->initialise();
    farTerrain->speed = kFarSpeed;

    nearTerrain = own(std::make_unique<Terrain>(this, width, 400, 0xFF28485D));
    nearTerrain->initialise();
    nearTerrain->speed = kNearSpeed;

    submarine = own(std::make_unique<Submarine>(this, 100, 250));
    waves = own(std::make_unique<Waves>(this, kWavesSpeed));
    shark1 = own(std::make_unique<Shark>(this, 1150));
    shark2 = own(std::make_unique<Shark>(this, 400));

    statusBar = own(std::make_unique<StatusBar>(this));
    statusBar->observeSubmarine();

    mainDialog = own(std::make_unique<MainDialogBox>(this, 550, 300, 0x21323C));
    crashedDialog = own(std::make_unique<CrashedDialogBox>(this, 550, 300, 0xBC0D0D));
    crashedDialog->statusBar = statusBar;
    crashedDialog->title = "CRASHED";
    pausedDialog = own(std::make_unique<PausedDialogBox>(this, 550, 300, 0x21323C));
    helpDialog = own(std::make_unique<HelpDialogBox>(this, 650, 420, 0x21323C));

    nearTerrain->attach(gameObjectManager);
    return 0;
}

void MyProjectMain::prepareBackground() {
    fillRectangle(0, 0, width, 120, 0x3990C6, background);
    ImageSurface sun;
    if (sun.load(DataFolder::file("sun.png").c_str())) {
        sun.blitTo(background, 0, 0, width - sun.surface->w, 0, sun.surface->w, sun.surface->h);
        SDL_FreeSurface(sun.surface);
        sun.surface = nullptr;
    }
    if (statusBar)
        statusBar->paintBackground();
    fillRectangle(0, 120, width, height, 0x2F76A2, background);
}

DisplayableObject* MyProjectMain::getSceneObject(SceneSlot slot) {
    switch (slot) {
    case SceneSlot::FarTerrain:
        return farTerrain;
    case SceneSlot::NearTerrain:
        return nearTerrain;
    case SceneSlot::Submarine:
        return submarine;
    case SceneSlot::Waves:
        return waves;
    case SceneSlot::StatusBar:
        return statusBar;
    }
    return nullptr;
}

bool MyProjectMain::isRunUnderWay() const {
    return state == GameState::Playing;
}

IFuelGauge* MyProjectMain::fuelGauge() {
    return submarine;
}

void MyProjectMain::rebuildObjectList() {
    if (!objects)
        return;
    int count = 0;
    // Room is kept for the closing null; the scene never comes near it.
    auto add = [&](DisplayableObject* object) {
        if (object && count < kMaxObjects - 1)
            objects[count++] = object;
    };
    add(farTerrain);
    add(shark1);
    add(shark2);
    if (gameObjectManager) {
        GameObjectManager& m = *gameObjectManager;
        int current = std::min(m.currentCount, static_cast<int>(m.currentList.size()));
        for (int i = 0; i < current; ++i)
            add(m.currentList[i]);
        int next = std::min(m.nextCount, static_cast<int>(m.nextList.size()));
        for (int i = 0; i < next; ++i)
            add(m.nextList[i]);
        add(m.torpedo);
    }
    add(nearTerrain);
    add(waves);
    add(statusBar);
    switch (state) {
    case GameState::Menu:
        add(mainDialog);
        break;
    case GameState::Playing:
        add(submarine);
        if (submarine)
            add(submarine->flare);
        break;
    case GameState::GameOver:
        add(submarine);
        add(crashedDialog);
        break;
    case GameState::Paused:
        add(submarine);
        add(pausedDialog);
        break;
    case GameState::Help:
        add(helpDialog);
        break;
    }
    objects[count] = nullptr;
    objectListChanged = 1;
    // What the manager gave up is no longer listed, so it can go now.
    if (gameObjectManager)
        gameObjectManager->releaseRetired();
}

void MyProjectMain::setState(GameState newState) {
    GameState previous = state;
    state = newState;
    rebuildObjectList();

    bool moving = newState == GameState::Menu || newState == GameState::Playing ||
                  newState == GameState::Help;
    nearTerrain->speed = moving ? kNearSpeed : 0.0;
    farTerrain->speed = moving ? kFarSpeed : 0.0;
    waves->speed = moving ? kWavesSpeed : 0.0;
    submarine->frozen = newState != GameState::Playing;

    if ((newState == GameState::GameOver || newState == GameState::Paused) &&
        !highscorePath.empty())
        writeRecordIfBeaten();

    redrawNeeded = true;
    wholeRedrawNeeded = true;
    sound.stateChanged(previous, newState);
}

int MyProjectMain::measureTextWidth(const char* text, int pointSize) {
    Font* font = fonts.getFont(fontPath.c_str(), pointSize);
    if (!font || !font->handle || !text)
        return 0;
    int w = 0;
    int h = 0;
    if (TTF_SizeText(font->handle, text, &w, &h) != 0)
        return 0;
    return w;
}

// ---------------------------------------------------------------- clock

// The tick count wraps after 49.7 days and passes the int sign after 24.8,
// so clock differences are taken modulo 2^32.
int MyProjectMain::gameTime() {
    if (clockFrozen)
        return frozenTime;
    return static_cast<int>(static_cast<Uint32>(currentTime) - static_cast<Uint32>(clockOffset));
}

void MyProjectMain::freezeClock() {
    if (clockFrozen)
        return;
    frozenTime =
        static_cast<int>(static_cast<Uint32>(currentTime) - static_cast<Uint32>(clockOffset));
    clockFrozen = true;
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

void MyProjectMain::resumeClock() {
    if (!clockFrozen)
        return;
    clockOffset =
        static_cast<int>(static_cast<Uint32>(currentTime) - static_cast<Uint32>(frozenTime));
    frozenTime = 0;
    clockFrozen = false;
}

// ---------------------------------------------------------------- highscore

void MyProjectMain::writeRecordIfBeaten() {
    // Unsigned, so a negative best on record is never beaten.
    if (static_cast<unsigned>(statusBar->highscore) <= static_cast<unsigned>(bestPoints))
        return;
    double playTime = statusBar->playTime;
    char text[64];
    std::snprintf(text, sizeof text, "%02.0f:%02.0f", std::floor(playTime / 60),
                  std::fmod(std::floor(playTime), 60));
    writeHighscore(static_cast<int>(std::trunc(statusBar->distance)), statusBar->points, text);
}

void MyProjectMain::writeHighscore(int distance, int points, const char* time) {
    HighscoreFile(highscorePath).write(distance, points, time);
}

void MyProjectMain::readHighscore(int& distance, int& points, std::string& time) {
    HighscoreFile(highscorePath).read(distance, points, time);
}

// ---------------------------------------------------------------- keys

void MyProjectMain::onKeyPressed(int key) {
    if (key == kKeyEscape)
        exitCode = 0;
    if (key == kKeyS)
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
    if (key == kKeyP)
        beginRun();
    else if (key == kKeyH)
        setState(GameState::Help);
}

void MyProjectMain::onPlayingKey(int key) {
    if (key == kKeyF) {
        releaseFlare();
    } else if (key == kKeyP) {
        pauseRun();
    }
}

void MyProjectMain::onGameOverKey(int key) {
    if (key == kKeyR)
        restart();
    else if (key == kKeyM)
        backToMenu();
}

void MyProjectMain::onPausedKey(int key) {
    if (key == kKeyP) {
        setState(GameState::Playing);
        resumeClock();
    }
}

void MyProjectMain::onHelpKey(int key) {
    if (key == kKeyH)
        setState(GameState::Menu);
}

void MyProjectMain::resetRunValues() {
    submarine->fuel = 100.0;
    submarine->notifyObservers();
    statusBar->playTime = 0.0;
    statusBar->distance = 0.0;
    statusBar->points = 0;
    nextMilestone = 100;
    bestPoints = statusBar->highscore;
}

void MyProjectMain::beginRun() {
    setState(GameState::Playing);
    resetRunValues();
    submarine->setPosition(100, 250);
    submarine->velocityX = 0.0;
    submarine->velocityY = 0.0;
    nearTerrain->offset = -1260.0;
}

void MyProjectMain::restart() {
    setState(GameState::Playing);
    resetRunValues();
    submarine->setPosition(100, 250);
    submarine->velocityX = 0.0;
    submarine->velocityY = 0.0;
    submarine->flare->reset();
    gameObjectManager->reset();
    rebuildObjectList();
    nearTerrain->offset = -1260.0;
    resumeClock();
}

void MyProjectMain::backToMenu() {
    setState(GameState::Menu);
    resetRunValues();
    submarine->flare->reset();
    gameObjectManager->reset();
    rebuildObjectList();
    resumeClock();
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

// ---------------------------------------------------------------- game step

void MyProjectMain::gameStep() {
    if (!stepClockStarted) {
        lastStepTime = gameTime();
        stepClockStarted = true;
    }
    int now = gameTime();
    const Uint32 gap = static_cast<Uint32>(now) - static_cast<Uint32>(lastStepTime);
    int elapsed = static_cast<int>(gap);
    if (gap > kLongestPlayedGap) {
        // The process was stopped or the machine slept: the gap is not
        // played; the clock skips it as it skips a pause, and a run pauses.
        clockOffset = static_cast<int>(static_cast<Uint32>(clockOffset) + gap);
        now = lastStepTime;
        elapsed = 0;
        pauseRun();
    }
    lastStepTime = now;
    if (state == GameState::Playing)
        playStep(elapsed);
    if (gameObjectManager && submarine)
        sound.step(elapsed, state == GameState::Playing, gameObjectManager->torpedo,
                   submarine->fuel);
    updateObjects(elapsed);
    redrawNeeded = true;
}

void MyProjectMain::playStep(int elapsed) {
    double dt = elapsed / 1000.0;
    statusBar->distance +=
        (submarine->maxSpeedX + submarine->velocityX) * nearTerrain->speed * 0.00276190476 * dt;
    statusBar->playTime += dt;
    if (static_cast<unsigned>(statusBar->points) > static_cast<unsigned>(statusBar->highscore))
        statusBar->highscore = statusBar->points;
    gameObjectManager->ensureTorpedo();

    // Every milestone reached counts, also when one long pass covers several.
    while (std::trunc(statusBar->distance) >= nextMilestone) {
        statusBar->points += 1;
        nextMilestone += 100;
        sound.milestoneReached();
    }

    checkSubmarineCollisions();

    if (Torpedo* torpedo = gameObjectManager->torpedo) {
        if (torpedo->targetPassed) {
            torpedo->target = submarine;
            torpedo->targetPassed = false;
        }
        checkTorpedoCollisions();
    }

    Flare* flare = submarine->flare;
    if (flare->visible && flare->sinking && boundsOverlap(*flare, *nearTerrain)) {
        SDL_Surface* picture = flare->getImageSurface();
        int x = flare->getX();
        int y = flare->getY();
        bool landed =
            touchesChunk(picture, x, y, nearTerrain->currentSurface,
                         static_cast<int>(std::trunc(nearTerrain->offset)), kFlareFrameWidth) ||
            touchesChunk(picture, x, y, nearTerrain->nextSurface,
                         static_cast<int>(std::trunc(nearTerrain->offset + kChunkWidthD)),
                         kFlareFrameWidth);
        if (landed)
            flare->sinking = false;
    }

    if (submarine->fuel <= 1.0)
        endRun("OUT OF FUEL");
}

void MyProjectMain::checkSubmarineCollisions() {
    bool crash = false;
    if (boundsOverlap(*submarine, *nearTerrain)) {
        SDL_Surface* picture = submarine->getImageSurface();
        int x = submarine->getX();
        int y = submarine->getY();
        bool current = touchesChunk(picture, x, y, nearTerrain->currentSurface,
                                    static_cast<int>(std::trunc(nearTerrain->offset)));
        bool next = touchesChunk(picture, x, y, nearTerrain->nextSurface,
                                 static_cast<int>(std::trunc(nearTerrain->offset + kChunkWidthD)));
        crash = current || next;
    }
    GameObjectManager& m = *gameObjectManager;
    // Both lists are walked in full so everything touched is collected.
    if (collideWithList(submarine, m.currentList.data(),
                        std::min(m.currentCount, static_cast<int>(m.currentList.size()))))
        crash = true;
    if (collideWithList(submarine, m.nextList.data(),
                        std::min(m.nextCount, static_cast<int>(m.nextList.size()))))
        crash = true;
    if (crash)
        endRun("CRASHED");
}

void MyProjectMain::checkTorpedoCollisions() {
    Torpedo* torpedo = gameObjectManager->torpedo;
    if (!torpedo || !torpedo->visible)
        return;
    bool hit = false;
    if (boundsOverlap(*torpedo, *nearTerrain)) {
        SDL_Surface* picture = torpedo->getImageSurface();
        int x = torpedo->getX();
        int y = torpedo->getY();
        hit = touchesChunk(picture, x, y, nearTerrain->currentSurface,
                           static_cast<int>(std::trunc(nearTerrain->offset))) ||
              touchesChunk(picture, x, y, nearTerrain->nextSurface,
                           static_cast<int>(std::trunc(nearTerrain->offset + kChunkWidthD)));
    }
    GameObjectManager& m = *gameObjectManager;
    if (collideWithList(torpedo, m.currentList.data(),
                        std::min(m.currentCount, static_cast<int>(m.currentList.size()))))
        hit = true;
    if (collideWithList(torpedo, m.nextList.data(),
                        std::min(m.nextCount, static_cast<int>(m.nextList.size()))))
        hit = true;
    // A torpedo spent on a mine in this very step still sinks the submarine.
    if (boundsOverlap(*torpedo, *submarine) && picturesTouch(torpedo, submarine))
        endRun("CRASHED");
    if (hit)
        torpedo->visible = false;
}

bool MyProjectMain::collideWithList(GameObject* object, GameObject** list, int count) {
    bool result = false;
    if (!object || !list)
        return false;
    for (int i = 0; i < count; ++i) {
        GameObject* item = list[i];
        if (!item)
            continue;
        if (!boundsOverlap(*object, *item) || !picturesTouch(object, item))
            continue;
        if (object->kind == ObjectKind::Submarine) {
            if (submarineTouches(object, item))
                result = true;
        } else if (object->kind == ObjectKind::Torpedo) {
            if (torpedoTouches(object, item))
                result = true;
        }
    }
    return result;
}

bool MyProjectMain::submarineTouches(GameObject* /*submarine*/, GameObject* item) {
    switch (item->kind) {
    case ObjectKind::Mine:
        return item->visible;
    case ObjectKind::Coin:
        if (item->visible) {
            statusBar->points += 1;
            item->visible = false;
            sound.coinCollected();
        }
        return false;
    case ObjectKind::Fuel:
        if (item->visible) {
            submarine->fuel = 100.0;
            submarine->notifyObservers();
            item->visible = false;
            sound.fuelCollected();
        }
        return false;
    default:
        return false;
    }
}

bool MyProjectMain::torpedoTouches(GameObject* torpedo, GameObject* item) {
    if (!torpedo->visible || !item->visible)
        return false;
    switch (item->kind) {
    case ObjectKind::Mine: {
        auto* mine = static_cast<NavalMine*>(item);
        mine->exploding = true;
        mine->detonated = true;
        torpedo->visible = false;
        sound.mineExploded();
        return true;
    }
    case ObjectKind::Coin:
    case ObjectKind::Fuel:
        item->visible = false;
        return false;
    default:
        return false;
    }
}

void MyProjectMain::endRun(const char* title) {
    crashedDialog->title = title;
    // A point gained in this very step still counts for the record.
    if (static_cast<unsigned>(statusBar->points) > static_cast<unsigned>(statusBar->highscore))
        statusBar->highscore = statusBar->points;
    setState(GameState::GameOver);
    freezeClock();
    sound.runEnded(std::string_view(title) == "OUT OF FUEL");
}

// ---------------------------------------------------------------- sound

void MyProjectMain::setUpSound() {
    if (!soundPlayer) {
        auto mixer = std::make_unique<MixerSoundPlayer>();
        mixer->open(soundFolder);
        soundPlayer = std::move(mixer);
    }
    sound.setMuted(muteThisRun ||
                   !SoundSettings::readSoundOn(SoundSettings::pathBeside(highscorePath)));
    sound.attach(soundPlayer.get());
    sound.begin();
}

void MyProjectMain::toggleSound() {
    sound.setMuted(!sound.isMuted());
    SoundSettings::writeSoundOn(SoundSettings::pathBeside(highscorePath), !sound.isMuted());
}

void MyProjectMain::cleanUp() {
    // Quitting mid-run keeps a record as a pause would; Paused and GameOver
    // have written it already.
    if (state == GameState::Playing && statusBar && !highscorePath.empty())
        writeRecordIfBeaten();
    // The device closes here, before SDL itself shuts down.
    sound.attach(nullptr);
    soundPlayer.reset();
}
