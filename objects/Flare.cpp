/*
 * Runs the decoy as one reusable object: hidden until release lights it at a point, then moved and
 * burnt by each update until it burns out and is hidden again. Only release makes it visible, and
 * settle stops the sinking while the drift goes on. Burning out and reset both restore the resting
 * speed, first frame and zero burn time, ready for the next release.
 */
#include "Flare.h"

#include "BaseEngine.h"
#include "DataFolder.h"
#include "GameConfig.h"

Image Flare::image;

namespace {
using config::files::flare;
// One frame of the picture strip, square.
const int frameSize = config::flare::frameWidth;
using config::speed::flareFull;
using config::speed::flareRest;
} // namespace

bool Flare::loadImages() {
    return image.require(DataFolder::file(flare).c_str());
}

Flare::Flare(BaseEngine* engine, int x, int y) : GameObject(engine) {
    placeAt(ObjectKind::Flare, x, y);
    visible = false;
    speed = flareRest;
    sinking = false;
    frameX = 0;
    burnTime = 0;
    // Only a flare built before the shared picture is loaded loads it here.
    if (!image.loaded)
        image.load(DataFolder::file(flare).c_str());
    drawWidth = config::flare::drawSize;
    drawHeight = config::flare::drawSize;
}

void Flare::burn(int elapsed) {
    burnTime += elapsed;
    // The first frame stays up until 3000 ms have burnt.
    if (burnTime < config::flare::burnStart)
        return;
    if (burnTime > config::flare::burnOut) {
        visible = false;
        sinking = false;
        frameX = 0;
        burnTime = 0;
        speed = flareRest;
        return;
    }
    // The part of a second picks the frame: at 3250 ms, 250 / 100 is 2, so frameX is 52. From 3000
    // to 3900 ms this runs through frames 0 to 9.
    frameX = burnTime % 1000 / config::flare::frameTime * frameSize;
}

void Flare::reset() {
    visible = false;
    sinking = false;
    frameX = 0;
    burnTime = 0;
    speed = flareRest;
}

bool Flare::release(int atX, int atY) {
    if (visible)
        return false;
    currentScreenX = atX;
    x = atX;
    currentScreenY = atY;
    y = atY;
    visible = true;
    sinking = true;
    return true;
}

void Flare::settle() {
    sinking = false;
}

void Flare::update(int elapsed) {
    if (!visible)
        return;
    previousScreenX = currentScreenX;
    previousScreenY = currentScreenY;
    burn(elapsed);
    // Still runs in the step in which it burns out.
    if (speed < flareFull)
        speed += elapsed * config::speed::flareSpeedUp / 1000.0;
    // Speed climbs from 50 to 70 in about a second. It is tested before it is raised, so the last
    // step may end slightly above 70.
    x -= speed * elapsed / 1000.0;
    currentScreenX = static_cast<int>(x);
    if (sinking) {
        y += elapsed * config::speed::flareSink / 1000.0;
        currentScreenY = static_cast<int>(y);
    }
    markRedrawArea();
}

void Flare::draw() {
    if (!visible)
        return;
    image.blitTo(engine->getScreen(), frameX, 0, static_cast<int>(x), static_cast<int>(y),
                 frameSize, frameSize);
}

SDL_Surface* Flare::getImageSurface() const {
    return image.surface;
}
