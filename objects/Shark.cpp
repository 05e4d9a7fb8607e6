#include "Shark.h"

#include "BaseEngine.h"
#include "DataFolder.h"
#include "Random.h"

Image Shark::image;

namespace {
const char* const pictureFile = "shark.png";
const double reentryX = 1150.0;
} // namespace

Shark::Shark(BaseEngine* engine, int x) : DisplayableObject(engine), x(x) {
    visible = true;
    drawOffsetX = 0;
    drawOffsetY = 0;
    currentScreenX = x;
    previousScreenX = x;

    // Depth first, then the re-entry point: the order of the draws is fixed.
    const int depth = 120 + Random::next() % 200;
    currentScreenY = depth;
    previousScreenY = depth;
    y = depth;

    if (!image.loaded)
        image.load(DataFolder::file(pictureFile).c_str());
    // A missing picture gives an empty drawn area instead of a crash.
    drawWidth = image.width() + 1;
    drawHeight = image.height() + 1;

    respawnX = -400 - Random::next() % 200;
}

Shark::~Shark() = default;

bool Shark::loadImages() {
    return image.require(DataFolder::file(pictureFile).c_str());
}

void Shark::update(int elapsed) {
    previousScreenX = currentScreenX;
    previousScreenY = currentScreenY;

    if (respawnX > x) {
        // Re-entry point first, then the depth.
        respawnX = -400 - Random::next() % 200;
        x = reentryX;
        y = 120 + Random::next() % 200;
        currentScreenY = static_cast<int>(y);
    }

    x -= elapsed * 30.0 / 1000.0;
    currentScreenX = static_cast<int>(x);
    markRedrawArea();
}

void Shark::draw() {
    if (!visible || !image.surface)
        return;
    image.blitTo(engine->screen, 0, 0, static_cast<int>(x), static_cast<int>(y), drawWidth,
                 drawHeight);
}
