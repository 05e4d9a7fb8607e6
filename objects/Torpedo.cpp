/*
 * Moves and draws a torpedo that enters off the left edge and homes on a target. Each update
 * carries it right, then steers it vertically while its nose is short of the target's centre.
 * After that it holds its height and raises targetPassed, which stays set until divert supplies
 * another target. The target is dereferenced in the constructor and on every update, so it must be
 * valid throughout.
 */
#include "Torpedo.h"

#include "BaseEngine.h"
#include "DataFolder.h"
#include "GameConfig.h"
#include "Random.h"

Image Torpedo::image;

namespace {
namespace torpedo = config::torpedo;
const char* const torpedoFile = config::files::torpedo;
using torpedo::deadBand;
} // namespace

bool Torpedo::loadImages() {
    return image.require(DataFolder::file(torpedoFile).c_str());
}

Torpedo::Torpedo(BaseEngine* engine, GameObject* target) : GameObject(engine), target(target) {
    targetPassed = false;
    visible = true;
    // Enters from behind, off the left edge, on the target's centre line.
    const int startX = torpedo::startX - Random::next() % torpedo::startRange;
    placeAt(ObjectKind::Torpedo, startX, target->centreY());
    // All torpedoes share one image, so only the first loads it, before its size is read below.
    if (!image.loaded)
        image.load(DataFolder::file(torpedoFile).c_str());
    drawWidth = image.width() + 2;
    drawHeight = image.height() + 2;
}

void Torpedo::divert(GameObject* newTarget) {
    target = newTarget;
    targetPassed = false;
}

void Torpedo::spend() {
    visible = false;
}

void Torpedo::update(int elapsed) {
    previousScreenX = currentScreenX;
    previousScreenY = currentScreenY;
    // Elapsed is in milliseconds: 20 ms at a speed of 120 adds 2.4 pixels, and x keeps the
    // fraction.
    x += elapsed * config::speed::torpedo / 1000.0;
    currentScreenX = static_cast<int>(x);

    double nose = x + image.width();
    if (target->centreX() > nose) {
        const int line = target->centreY();
        if (y < line - deadBand)
            y += elapsed * config::speed::torpedoSteer / 1000.0;
        else if (y > line + deadBand)
            y -= elapsed * config::speed::torpedoSteer / 1000.0;
        currentScreenY = static_cast<int>(y);
    } else {
        // Past the target: the game turns it back to the submarine.
        targetPassed = true;
    }
    markRedrawArea();
}

void Torpedo::draw() {
    if (!visible)
        return;
    image.blitTo(engine->getScreen(), 0, 0, static_cast<int>(x + 1), static_cast<int>(y + 1),
                 image.width(), image.height());
}

SDL_Surface* Torpedo::getImageSurface() const {
    return image.surface;
}
