#include "MyProjectMain.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "ClassPictures.h"
#include "CrashedDialogBox.h"
#include "Flare.h"
#include "GameConfig.h"
#include "GameObjectManager.h"
#include "HelpDialogBox.h"
#include "HighscoreFile.h"
#include "ImageSurface.h"
#include "MainDialogBox.h"
#include "MixerSoundPlayer.h"
#include "PausedDialogBox.h"
#include "Shark.h"
#include "SoundSettings.h"
#include "StallBound.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"
#include "Waves.h"
#include "WindowLossWatch.h"

namespace {

namespace files = config::files;
namespace keys = config::keys;
namespace speed = config::speed;
namespace terrain = config::terrain;

// Pixel test of a picture at (x, y) against one chunk surface of the near
// layer. A layer that is not ready has no surfaces and touches nothing.
bool touchesChunk(SDL_Surface* picture, int x, int y, SDL_Surface* chunk, int chunkX,
                  int pictureWidth = -1) {
    if (!picture || !chunk)
        return false;
    if (pictureWidth < 0)
        return pixelsCollide(config::collision::pixelStep, picture, chunk, x, y, chunkX,
                             terrain::groundTop);
    return pixelsCollide(config::collision::pixelStep, picture, chunk, x, y,
                         std::min(pictureWidth, picture->w), chunkX, terrain::groundTop,
                         std::min(terrain::chunkWidth, chunk->w));
}

// The near layer's ground under an object's picture: its current chunk and
// the next one, both always tested.
bool touchesGround(GameObject& object, Terrain& ground, int pictureWidth = -1) {
    SDL_Surface* picture = object.getImageSurface();
    const int x = object.getX();
    const int y = object.getY();
    // The next chunk may still be being painted.
    if (picture)
        ground.finishChunkUnder(x, picture->w);
    const bool current = touchesChunk(picture, x, y, ground.currentSurface,
                                      static_cast<int>(std::trunc(ground.offset)), pictureWidth);
    const bool next = touchesChunk(
        picture, x, y, ground.nextSurface,
        static_cast<int>(std::trunc(ground.offset + terrain::chunkWidthD)), pictureWidth);
    return current || next;
}

bool picturesTouch(GameObject* a, GameObject* b) {
    SDL_Surface* sa = a->getImageSurface();
    SDL_Surface* sb = b->getImageSurface();
    if (!sa || !sb)
        return false;
    return pixelsCollide(config::collision::pixelStep, sa, sb, a->getX(), a->getY(), b->getX(),
                         b->getY());
}

} // namespace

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
    // The list goes first, so it never holds a freed object; the manager's
    // items go before the ground that notifies it.
    destroyObjects();
    ownedManager.reset();
    ownedScene.clear();
}

void MyProjectMain::destroyObjects() {
    objectListChanged = 1;
    delete[] objects;
    objects = nullptr;
}

// ---------------------------------------------------------------- scene

bool MyProjectMain::loadClassImages() {
    return ClassPictures::loadAll();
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
    // The X server gone mid-run: the record is kept before the process ends.
    WindowLossWatch::onConnectionLost([this] { keepRecordsAtExit(); });
    return 0;
}

int MyProjectMain::createObjects() {
    releaseScene();
    objects = new DisplayableObject*[config::window::maxObjects];
    objects[0] = nullptr;
    ownedManager = std::make_unique<GameObjectManager>(this, config::spawn::capacity);
    gameObjectManager = ownedManager.get();

    farTerrain =
        own(std::make_unique<Terrain>(this, width, terrain::farHeight, terrain::farColour));
    farTerrain->initialise();
    farTerrain->speed = speed::farTerrain;
    farTerrain->paintOverPasses = true;

    nearTerrain =
        own(std::make_unique<Terrain>(this, width, terrain::nearHeight, terrain::nearColour));
    nearTerrain->initialise();
    nearTerrain->speed = speed::nearTerrain;
    nearTerrain->paintOverPasses = true;

    submarine = own(
        std::make_unique<Submarine>(this, config::submarine::startX, config::submarine::startY));
    waves = own(std::make_unique<Waves>(this, speed::waves));
    shark1 = own(std::make_unique<Shark>(this, config::shark::firstX));
    shark2 = own(std::make_unique<Shark>(this, config::shark::secondX));

    statusBar = own(std::make_unique<StatusBar>(this));
    statusBar->observeSubmarine();

    mainDialog = own(std::make_unique<MainDialogBox>(this, config::panel::width,
                                                     config::panel::height, config::panel::colour));
    crashedDialog = own(std::make_unique<CrashedDialogBox>(
        this, config::panel::width, config::panel::height, config::panel::crashedColour));
    crashedDialog->statusBar = statusBar;
    crashedDialog->title = config::run::crashedTitle;
    pausedDialog = own(std::make_unique<PausedDialogBox>(
        this, config::panel::width, config::panel::height, config::panel::colour));
    helpDialog = own(std::make_unique<HelpDialogBox>(
        this, config::panel::helpWidth, config::panel::helpHeight, config::panel::colour));

    nearTerrain->attach(gameObjectManager);
    return 0;
}

void MyProjectMain::prepareBackground() {
    fillRectangle(0, 0, width, config::scenery::skyHeight, config::scenery::skyColour, background);
    ImageSurface sun;
    if (sun.load(DataFolder::file(files::sun).c_str())) {
        sun.blitTo(background, 0, 0, width - sun.surface->w, 0, sun.surface->w, sun.surface->h);
        SDL_FreeSurface(sun.surface);
        sun.surface = nullptr;
    }
    if (statusBar)
        statusBar->paintBackground();
    fillRectangle(0, config::scenery::skyHeight, width, height, config::scenery::seaColour,
                  background);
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
        if (object && count < config::window::maxObjects - 1)
            objects[count++] = object;
    };
    add(farTerrain);
    add(shark1);
    add(shark2);
    if (gameObjectManager) {
        gameObjectManager->forEachList([&](GameObject* const* list, int count) {
            for (int i = 0; i < count; ++i)
                add(list[i]);
        });
        add(gameObjectManager->torpedo);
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
    nearTerrain->speed = moving ? speed::nearTerrain : 0.0;
    farTerrain->speed = moving ? speed::farTerrain : 0.0;
    waves->speed = moving ? speed::waves : 0.0;
    submarine->frozen = newState != GameState::Playing;

    // A save that failed earlier is tried again with the new one.
    if ((newState == GameState::GameOver || newState == GameState::Paused) &&
        !highscorePath.empty() && !writeRecordIfBeaten())
        recordSave.retry(true);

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

bool MyProjectMain::writeRecordIfBeaten() {
    // Unsigned, so a negative best on record is never beaten.
    if (static_cast<unsigned>(statusBar->highscore) <= static_cast<unsigned>(bestPoints))
        return false;
    const int distance = static_cast<int>(std::trunc(statusBar->distance));
    const int points = statusBar->points;
    const std::string time = StatusBar::formatTime(statusBar->playTime);
    recordSave.save(highscorePath, [path = highscorePath, distance, points,
                                    time](int waitMs, std::string& why) {
        HighscoreFile file(path);
        RecordFile::Outcome outcome = file.write(distance, points, time.c_str(), waitMs);
        why = file.why();
        return outcome;
    });
    return true;
}

void MyProjectMain::keepRecordsAtExit() {
    // Quitting mid-run keeps a record as a pause would; Paused and GameOver
    // have saved it already, or left it pending.
    if (state == GameState::Playing && statusBar && !highscorePath.empty())
        writeRecordIfBeaten();
    recordSave.finish();
    settingSave.finish();
}

void MyProjectMain::writeHighscore(int distance, int points, const char* time) {
    HighscoreFile file(highscorePath);
    RecordFile::Outcome outcome = file.write(distance, points, time);
    if (outcome == RecordFile::Outcome::Failed || outcome == RecordFile::Outcome::Busy)
        std::fprintf(stderr, "Highscore not saved to %s: %s\n", highscorePath.c_str(),
                     file.why().c_str());
}

void MyProjectMain::readHighscore(int& distance, int& points, std::string& time) {
    HighscoreFile(highscorePath).read(distance, points, time);
}

// ---------------------------------------------------------------- keys

void MyProjectMain::onKeyPressed(int key) {
    if (key == keys::quit)
        exitCode = 0;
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
    statusBar->playTime = 0.0;
    statusBar->distance = 0.0;
    statusBar->points = 0;
    nextMilestone = config::run::milestoneMetres;
    bestPoints = statusBar->highscore;
}

void MyProjectMain::placeSubmarineAtStart() {
    submarine->setPosition(config::submarine::startX, config::submarine::startY);
    submarine->velocityX = 0.0;
    submarine->velocityY = 0.0;
}

void MyProjectMain::beginRun() {
    setState(GameState::Playing);
    resetRunValues();
    placeSubmarineAtStart();
    nearTerrain->offset = terrain::runStartOffset;
}

void MyProjectMain::restart() {
    setState(GameState::Playing);
    resetRunValues();
    placeSubmarineAtStart();
    submarine->flare->reset();
    gameObjectManager->reset();
    rebuildObjectList();
    nearTerrain->offset = terrain::runStartOffset;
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
    // Saves that met another program's lock; nothing when none is pending.
    recordSave.retry(false);
    settingSave.retry(false);
    if (!stepClockStarted) {
        lastStepTime = gameTime();
        stepClockStarted = true;
    }
    int now = gameTime();
    Uint32 gap = static_cast<Uint32>(now) - static_cast<Uint32>(lastStepTime);
    // Time the game spent saving since the previous pass (a slow disk) is
    // neither played nor a stall: the clock skips it as it skips a pause.
    const Uint32 own = std::min(gap, recordSave.takeSpentBy(static_cast<Uint32>(currentTime)) +
                                         settingSave.takeSpentBy(static_cast<Uint32>(currentTime)));
    if (own) {
        clockOffset = static_cast<int>(static_cast<Uint32>(clockOffset) + own);
        now = static_cast<int>(static_cast<Uint32>(now) - own);
        gap -= own;
    }
    int elapsed = static_cast<int>(gap);
    if (StallBound::isStall(gap, StallBound::fromEnvironment())) {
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
    if (state == GameState::Playing && statusBar)
        sound.scored(statusBar->points, bestPoints);
    if (gameObjectManager && submarine)
        sound.step(elapsed, currentTime, state == GameState::Playing, gameObjectManager->torpedo,
                   submarine->fuel);
    updateObjects(elapsed);
    redrawNeeded = true;
}

void MyProjectMain::playStep(int elapsed) {
    double dt = elapsed / 1000.0;
    statusBar->distance += (submarine->maxSpeedX + submarine->velocityX) * nearTerrain->speed *
                           config::run::distanceFactor * dt;
    statusBar->playTime += dt;
    if (static_cast<unsigned>(statusBar->points) > static_cast<unsigned>(statusBar->highscore))
        statusBar->highscore = statusBar->points;
    gameObjectManager->ensureTorpedo();

    // Every milestone reached counts, also when one long pass covers several.
    while (std::trunc(statusBar->distance) >= nextMilestone) {
        statusBar->points += 1;
        nextMilestone += config::run::milestoneMetres;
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
    if (flare->visible && flare->sinking && boundsOverlap(*flare, *nearTerrain) &&
        touchesGround(*flare, *nearTerrain, config::flare::frameWidth))
        flare->sinking = false;

    if (submarine->fuel <= config::submarine::emptyTank)
        endRun(config::run::outOfFuelTitle);
}

void MyProjectMain::checkSubmarineCollisions() {
    bool crash = false;
    if (boundsOverlap(*submarine, *nearTerrain))
        crash = touchesGround(*submarine, *nearTerrain);
    // Both lists are walked in full so everything touched is collected.
    if (collideWithItems(submarine))
        crash = true;
    if (crash)
        endRun(config::run::crashedTitle);
}

void MyProjectMain::checkTorpedoCollisions() {
    Torpedo* torpedo = gameObjectManager->torpedo;
    if (!torpedo || !torpedo->visible)
        return;
    bool hit = false;
    if (boundsOverlap(*torpedo, *nearTerrain))
        hit = touchesGround(*torpedo, *nearTerrain);
    if (collideWithItems(torpedo))
        hit = true;
    // A torpedo spent on a mine in this very step still sinks the submarine.
    if (boundsOverlap(*torpedo, *submarine) && picturesTouch(torpedo, submarine))
        endRun(config::run::crashedTitle);
    if (hit)
        torpedo->visible = false;
}

bool MyProjectMain::collideWithItems(GameObject* object) {
    bool result = false;
    gameObjectManager->forEachList([&](GameObject* const* list, int count) {
        if (collideWithList(object, list, count))
            result = true;
    });
    return result;
}

bool MyProjectMain::collideWithList(GameObject* object, GameObject* const* list, int count) {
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
    return item->touchedBySubmarine(*this);
}

bool MyProjectMain::torpedoTouches(GameObject* torpedo, GameObject* item) {
    if (!torpedo->visible || !item->visible)
        return false;
    return item->touchedByTorpedo(*torpedo, *this);
}

void MyProjectMain::scorePoints(int points) {
    statusBar->points += points;
    sound.coinCollected();
}

void MyProjectMain::fillTank() {
    submarine->fuel = config::submarine::fullTank;
    submarine->notifyObservers();
    sound.fuelCollected();
}

void MyProjectMain::mineExploded() {
    sound.mineExploded();
}

void MyProjectMain::endRun(const char* title) {
    crashedDialog->title = title;
    // A point gained in this very step still counts for the record.
    if (static_cast<unsigned>(statusBar->points) > static_cast<unsigned>(statusBar->highscore))
        statusBar->highscore = statusBar->points;
    setState(GameState::GameOver);
    freezeClock();
    sound.runEnded(std::string_view(title) == config::run::outOfFuelTitle);
}

// ---------------------------------------------------------------- sound

void MyProjectMain::setUpSound() {
    // --mute: no device is opened at all for this run.
    if (!soundPlayer && !muteThisRun) {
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
    const std::string path = SoundSettings::pathBeside(highscorePath);
    if (path.empty())
        return;
    settingSave.save(path, [path, on = !sound.isMuted()](int waitMs, std::string& why) {
        return SoundSettings::saveSoundOn(path, on, waitMs, why);
    });
}

void MyProjectMain::cleanUp() {
    WindowLossWatch::onConnectionLost(nullptr);
    keepRecordsAtExit();
    // The device closes here, before SDL itself shuts down.
    sound.attach(nullptr);
    soundPlayer.reset();
}
