/*
 * Moves a run on by one step at a time and decides what every touch does to it. playStep adds
 * distance and time, pays out milestones, then tests the submarine, the torpedo and the flare, and
 * reads the fuel last. Items that are touched answer through the effect methods at the end, which
 * change the figures and play the sounds. A crash does not cut the step short, so one step can
 * reach endRun more than once.
 */
#include "RunRules.h"

#include <algorithm>
#include <cmath>

#include "Flare.h"
#include "GameObjectManager.h"
#include "Scene.h"
#include "SoundDirector.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"

namespace {

// Both callers compare the boxes first, so the costlier pixel test runs only for objects whose
// boxes meet. An object without a picture touches nothing.
bool picturesTouch(GameObject* a, GameObject* b) {
    SDL_Surface* sa = a->getImageSurface();
    SDL_Surface* sb = b->getImageSurface();
    if (!sa || !sb)
        return false;
    return pixelsCollide(config::collision::pixelStep, sa, sb, a->getX(), a->getY(), b->getX(),
                         b->getY());
}

} // namespace

RunRules::RunRules(Scene& scene, SoundDirector& sound) : scene(scene), sound(sound) {}

void RunRules::resetFigures() {
    model.playTime = 0.0;
    model.distance = 0.0;
    model.points = 0;
    model.best = model.highscore;
    model.coins = 0;
    milestone = config::run::milestoneMetres;
    // The collision checks set a cause only while it is None, so without this a new run would keep
    // the last one's.
    cause = CrashCause::None;
}

void RunRules::keepHighscore() {
    // Equal points change nothing, and model.best is left alone here.
    if (static_cast<unsigned>(model.points) > static_cast<unsigned>(model.highscore))
        model.highscore = model.points;
}

void RunRules::playStep(int elapsed) {
    Submarine* submarine = scene.submarine();
    Terrain* nearTerrain = scene.nearTerrain();
    GameObjectManager* items = scene.items();
    double dt = elapsed / 1000.0;
    model.distance +=
        submarine->forwardSpeed() * nearTerrain->scrollSpeed() * config::run::distanceFactor * dt;
    model.playTime += dt;
    // Runs before this step's points are added: those reach the highscore in the next step, or
    // through endRun if the run ends now.
    keepHighscore();
    items->ensureTorpedo();

    // Every milestone reached counts, also when one long pass covers several.
    while (std::trunc(model.distance) >= milestone) {
        // With milestones 100 apart and the next at 300, a distance of 512.7 goes round three
        // times: three points, and 600 comes next.
        model.points += 1;
        milestone += config::run::milestoneMetres;
        sound.milestoneReached();
        if (milestoneHere)
            milestoneHere();
    }

    checkSubmarineCollisions();

    if (Torpedo* torpedo = items->torpedo) {
        if (torpedo->targetPassed)
            torpedo->divert(submarine);
        checkTorpedoCollisions();
    }

    Flare* flare = submarine->flare();
    // The flags and the boxes are tested first, so the ground is only searched for a visible,
    // sinking flare near it.
    if (flare->visible && flare->sinking && boundsOverlap(*flare, *nearTerrain) &&
        nearTerrain->touches(*flare, config::flare::frameWidth))
        flare->settle();

    // Read after the collisions, so fuel taken in this very step is in the tank before it is
    // judged empty.
    if (submarine->fuelLevel() <= config::submarine::emptyTank)
        endRun(RunEnding::OutOfFuel);
}

void RunRules::checkSubmarineCollisions() {
    Submarine* submarine = scene.submarine();
    bool crash = false;
    if (boundsOverlap(*submarine, *scene.nearTerrain()))
        crash = scene.nearTerrain()->touches(*submarine);
    // Both lists are walked in full so everything touched is collected.
    const bool ground = crash;
    if (collideWithItems(submarine))
        crash = true;
    if (crash) {
        // The first cause stands for the rest of the run. When the ground and an item both crash
        // the submarine in one step, the ground is named.
        if (cause == CrashCause::None)
            cause = ground ? CrashCause::SeaFloor : CrashCause::Mine;
        endRun(RunEnding::Crashed);
    }
}

void RunRules::checkTorpedoCollisions() {
    Torpedo* torpedo = scene.items()->torpedo;
    if (!torpedo || !torpedo->visible)
        return;
    Terrain& ground = *scene.nearTerrain();
    bool hit = false;
    if (boundsOverlap(*torpedo, ground))
        hit = ground.touches(*torpedo);
    if (collideWithItems(torpedo))
        hit = true;
    // A torpedo spent on a mine in this very step still sinks the submarine.
    Submarine* submarine = scene.submarine();
    if (boundsOverlap(*torpedo, *submarine) && picturesTouch(torpedo, submarine)) {
        if (cause == CrashCause::None)
            cause = CrashCause::Torpedo;
        endRun(RunEnding::Crashed);
    }
    // Held back until the ground, the items and the submarine have all been tested.
    if (hit)
        torpedo->spend();
}

bool RunRules::collideWithItems(GameObject* object) {
    bool result = false;
    // A hit does not stop the walk: later items still get their touch, and result only remembers
    // that one of them counted.
    scene.items()->forEachList([&](GameObject* const* list, int count) {
        if (collideWithList(object, list, count))
            result = true;
    });
    return result;
}

bool RunRules::collideWithList(GameObject* object, GameObject* const* list, int count) {
    bool result = false;
    if (!object || !list)
        return false;
    for (int i = 0; i < count; ++i) {
        GameObject* item = list[i];
        if (!item)
            continue;
        if (!boundsOverlap(*object, *item) || !picturesTouch(object, item))
            continue;
        // The object's kind picks the handler; an object of another kind passes over items without
        // effect.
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
bool RunRules::submarineTouches(GameObject* /*submarine*/, GameObject* item) {
    // Whether the coin was visible is noted before the touch, because the touch may hide it.
    // Visible before and hidden after means taken, so a coin already hidden is not told of again.
    const bool coinThere = item->kind == ObjectKind::Coin && item->visible;
    const bool crash = item->touchedBySubmarine(*this);
    if (coinThere && !item->visible && coinTakenHere)
        coinTakenHere(item->centreX(), item->centreY());
    return crash;
}
bool RunRules::torpedoTouches(GameObject* torpedo, GameObject* item) {
    // Asked anew for each item, since an earlier one in the same walk may have changed the
    // torpedo.
    if (!torpedo->visible || !item->visible)
        return false;
    // collideWithList asks here only for an object of the torpedo's kind.
    return item->touchedByTorpedo(static_cast<Torpedo&>(*torpedo), *this);
}

void RunRules::scorePoints(int points) {
    // Each call counts as one coin whatever it is worth: 5 points add 5 to the points and 1 to the
    // coins.
    model.points += points;
    ++model.coins;
    sound.coinCollected();
}

void RunRules::fillTank() {
    scene.submarine()->refuel();
    sound.fuelCollected();
}

void RunRules::mineExploded() {
    sound.mineExploded();
}

void RunRules::endRun(RunEnding ending) {
    // A point gained in this very step still counts for the record.
    keepHighscore();
    if (endRunHere)
        endRunHere(ending);
}
