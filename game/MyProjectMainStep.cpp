// The game's step: a run's distance, time and points, collisions and what
// touching an item does, and how a run ends.
#include "MyProjectMain.h"

#include <algorithm>
#include <cmath>

#include "CrashedDialogBox.h"
#include "Flare.h"
#include "GameConfig.h"
#include "GameObjectManager.h"
#include "StallBound.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"

namespace {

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

void MyProjectMain::gameStep() {
    // Saves that met another program's lock; nothing when none is pending.
    recordSave.retry(false);
    settingSave.retry(false);
    tendControls();
    if (!stepClockStarted) {
        lastStepTime = gameTime();
        stepClockStarted = true;
    }
    int now = gameTime();
    Uint32 gap = static_cast<Uint32>(now) - static_cast<Uint32>(lastStepTime);
    // Time the game spent saving since the previous pass (a slow disk) is
    // neither played nor a stall: the clock skips it as it skips a pause.
    const Uint32 own =
        std::min(gap, recordSave.takeSpentBy(static_cast<Uint32>(getCurrentTime())) +
                          settingSave.takeSpentBy(static_cast<Uint32>(getCurrentTime())));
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
        sound.scored(runModel.points, bestPoints);
    if (gameObjectManager && submarine)
        sound.step(elapsed, getCurrentTime(), state == GameState::Playing,
                   gameObjectManager->torpedo, submarine->fuel);
    updateObjects(elapsed);
    // A stopped clock (a pause, a run's end) moves nothing: the screen stays
    // as drawn and the pass costs next to nothing, unless a key came.
    if (!clockFrozen || elapsed > 0 || keySinceStep)
        requestRedraw();
    keySinceStep = false;
}

void MyProjectMain::playStep(int elapsed) {
    double dt = elapsed / 1000.0;
    runModel.distance += (submarine->maxSpeedX + submarine->velocityX) * nearTerrain->speed *
                         config::run::distanceFactor * dt;
    runModel.playTime += dt;
    if (static_cast<unsigned>(runModel.points) > static_cast<unsigned>(runModel.highscore))
        runModel.highscore = runModel.points;
    gameObjectManager->ensureTorpedo();

    // Every milestone reached counts, also when one long pass covers several.
    while (std::trunc(runModel.distance) >= nextMilestone) {
        runModel.points += 1;
        nextMilestone += config::run::milestoneMetres;
        sound.milestoneReached();
    }

    checkSubmarineCollisions();

    if (Torpedo* torpedo = gameObjectManager->torpedo) {
        if (torpedo->targetPassed)
            torpedo->divert(submarine);
        checkTorpedoCollisions();
    }

    Flare* flare = submarine->flare;
    if (flare->visible && flare->sinking && boundsOverlap(*flare, *nearTerrain) &&
        touchesGround(*flare, *nearTerrain, config::flare::frameWidth))
        flare->settle();

    if (submarine->fuel <= config::submarine::emptyTank)
        endRun(RunEnding::OutOfFuel);
}

void MyProjectMain::checkSubmarineCollisions() {
    bool crash = false;
    if (boundsOverlap(*submarine, *nearTerrain))
        crash = touchesGround(*submarine, *nearTerrain);
    // Both lists are walked in full so everything touched is collected.
    if (collideWithItems(submarine))
        crash = true;
    if (crash)
        endRun(RunEnding::Crashed);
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
        endRun(RunEnding::Crashed);
    if (hit)
        torpedo->spend();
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
    // collideWithList asks here only for an object of the torpedo's kind.
    return item->touchedByTorpedo(static_cast<Torpedo&>(*torpedo), *this);
}

void MyProjectMain::scorePoints(int points) {
    runModel.points += points;
    sound.coinCollected();
}

void MyProjectMain::fillTank() {
    submarine->refuel();
    sound.fuelCollected();
}

void MyProjectMain::mineExploded() {
    sound.mineExploded();
}

void MyProjectMain::endRun(RunEnding ending) {
    crashedDialog->title =
        ending == RunEnding::OutOfFuel ? config::run::outOfFuelTitle : config::run::crashedTitle;
    // A point gained in this very step still counts for the record.
    if (static_cast<unsigned>(runModel.points) > static_cast<unsigned>(runModel.highscore))
        runModel.highscore = runModel.points;
    setState(GameState::GameOver);
    freezeClock();
    sound.runEnded(ending);
}
