#include "Torpedo.h"

#include "BaseEngine.h"
#include "DataFolder.h"
#include "Random.h"

Image Torpedo::image;

namespace {
const char* const torpedoFile = "torpedo.png";
// Half-width of the band around the target's centre line in which it holds its depth.
const double deadBand = 0.1;
} // namespace

bool Torpedo::loadImages() {
    return image.require(DataFolder::file(torpedoFile).c_str());
}

Torpedo::Torpedo(BaseEngine* engine, GameObject* target) : GameObject(engine), target(target) {
    kind = ObjectKind::Torpedo;
    targetPassed = false;
    visible = true;
    drawOffsetX = drawOffsetY = 0;
    // Enters from behind, off the left edge, on the target's centre line.
    int startX = -100 - Random::next() % 300;
    int startY = target->drawHeight / 2 + target->drawOffsetY + target->currentScreenY;
    currentScreenX = previousScreenX = startX;
    currentScreenY = previousScreenY = startY;
    x = startX;
    y = startY;
    if (!image.loaded)
        image.load(DataFolder::file(torpedoFile).c_str());
    drawWidth = image.width() + 2;
    drawHeight = image.height() + 2;
}

void Torpedo::update(int elapsed) {
    previousScreenX = currentScreenX;
    previousScreenY = currentScreenY;
    x += elapsed * 50.0 / 1000.0;
    currentScreenX = static_cast<int>(x);

    int centreX = target->drawWidth / 2 + target->drawOffsetX + target->currentScreenX;
    double nose = x + image.width();
    if (centreX > nose) {
        int centreY = target->drawHeight / 2 + target->drawOffsetY + target->currentScreenY;
        if (y < centreY - deadBand)
            y += elapsed * 40.0 / 1000.0;
        else if (y > centreY + deadBand)
            y -= elapsed * 40.0 / 1000.0;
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
    image.blitTo(engine->screen, 0, 0, static_cast<int>(x + 1), static_cast<int>(y + 1),
                 image.width(), image.height());
}

SDL_Surface* Torpedo::getImageSurface() {
    return image.surface;
}
