#include "Fuel.h"

#include "BaseEngine.h"
#include "DataFolder.h"

Image Fuel::image;

namespace {
const char* const fuelFile = "fuel-can.png";
}

bool Fuel::loadImages() {
    return image.require(DataFolder::file(fuelFile).c_str());
}

Fuel::Fuel(BaseEngine* engine, int x, int y) : GameObject(engine) {
    placeAt(ObjectKind::Fuel, x, y);
    visible = true;
    if (!image.loaded)
        image.load(DataFolder::file(fuelFile).c_str());
    // The extra pixel only widens the erased and refreshed area.
    drawWidth = image.width() + 1;
    drawHeight = image.height() + 1;
}

void Fuel::update(int elapsed) {
    // Drifts with the near sea floor, collected or not.
    driftLeft(elapsed);
}

void Fuel::draw() {
    if (!visible)
        return;
    image.blitTo(engine->screen, 0, 0, static_cast<int>(x), static_cast<int>(y), image.width(),
                 image.height());
}

SDL_Surface* Fuel::getImageSurface() {
    return image.surface;
}
