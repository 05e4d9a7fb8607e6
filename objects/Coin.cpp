#include "Coin.h"

#include "BaseEngine.h"
#include "DataFolder.h"

Image Coin::image;

namespace {
const char* const coinFile = "coin.png";
}

bool Coin::loadImages() {
    return image.require(DataFolder::file(coinFile).c_str());
}

Coin::Coin(BaseEngine* engine, int x, int y) : GameObject(engine) {
    placeAt(ObjectKind::Coin, x, y);
    visible = true;
    if (!image.loaded)
        image.load(DataFolder::file(coinFile).c_str());
    // The extra pixel only widens the erased and refreshed area.
    drawWidth = image.width() + 1;
    drawHeight = image.height() + 1;
}

void Coin::update(int elapsed) {
    // Drifts with the near sea floor, collected or not.
    driftLeft(elapsed);
}

void Coin::draw() {
    if (!visible)
        return;
    image.blitTo(engine->screen, 0, 0, static_cast<int>(x), static_cast<int>(y), image.width(),
                 image.height());
}

SDL_Surface* Coin::getImageSurface() {
    return image.surface;
}
