#include "Flare.h"

#include "BaseEngine.h"
#include "DataFolder.h"

Image Flare::image;

namespace {
const char* const flareFile = "flare.png";
const int frameSize = 26;
const double restSpeed = 50.0;
// The drift speeds up to the near sea floor's scrolling speed.
const double fullSpeed = 70.0;
} // namespace

bool Flare::loadImages() {
    return image.require(DataFolder::file(flareFile).c_str());
}

Flare::Flare(BaseEngine* engine, int x, int y) : GameObject(engine) {
    placeAt(ObjectKind::Flare, x, y);
    visible = false;
    speed = restSpeed;
    sinking = false;
    frameX = 0;
    burnTime = 0;
    if (!image.loaded)
        image.load(DataFolder::file(flareFile).c_str());
    drawWidth = 28;
    drawHeight = 28;
}

void Flare::burn(int elapsed) {
    burnTime += elapsed;
    if (burnTime < 3000)
        return;
    if (burnTime > 3900) {
        visible = false;
        sinking = false;
        frameX = 0;
        burnTime = 0;
        speed = restSpeed;
        return;
    }
    frameX = burnTime % 1000 / 100 * frameSize;
}

void Flare::reset() {
    visible = false;
    sinking = false;
    frameX = 0;
    burnTime = 0;
    speed = restSpeed;
}

void Flare::update(int elapsed) {
    if (!visible)
        return;
    previousScreenX = currentScreenX;
    previousScreenY = currentScreenY;
    burn(elapsed);
    // Still runs in the step in which it burns out.
    if (speed < fullSpeed)
        speed += elapsed * 20.0 / 1000.0;
    x -= speed * elapsed / 1000.0;
    currentScreenX = static_cast<int>(x);
    if (sinking) {
        y += elapsed * 20.0 / 1000.0;
        currentScreenY = static_cast<int>(y);
    }
    markRedrawArea();
}

void Flare::draw() {
    if (!visible)
        return;
    image.blitTo(engine->screen, frameX, 0, static_cast<int>(x), static_cast<int>(y), frameSize,
                 frameSize);
}

SDL_Surface* Flare::getImageSurface() {
    return image.surface;
}
