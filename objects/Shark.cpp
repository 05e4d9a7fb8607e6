#include "Shark.h"

#include "BaseEngine.h"
#include "DataFolder.h"
#include "GameConfig.h"
#include "Random.h"

Image Shark::image;

namespace {
namespace shark = config::shark;
const char* const pictureFile = config::files::shark;

// A depth in the band the sharks swim in; one draw.
int randomDepth() {
    return shark::depthTop + Random::next() % shark::depthRange;
}

// How far left of the window it swims before it re-enters; one draw.
int randomRespawnX() {
    return shark::respawnX - Random::next() % shark::respawnRange;
}
} // namespace

Shark::Shark(BaseEngine* engine, int x) : DisplayableObject(engine), x(x) {
    visible = true;
    drawOffsetX = 0;
    drawOffsetY = 0;
    currentScreenX = x;
    previousScreenX = x;

    // Depth first, then the re-entry point: the order of the draws is fixed.
    const int depth = randomDepth();
    currentScreenY = depth;
    previousScreenY = depth;
    y = depth;

    if (!image.loaded)
        image.load(DataFolder::file(pictureFile).c_str());
    // A missing picture gives an empty drawn area instead of a crash.
    drawWidth = image.width() + 1;
    drawHeight = image.height() + 1;

    respawnX = randomRespawnX();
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
        respawnX = randomRespawnX();
        x = shark::reentryX;
        y = randomDepth();
        currentScreenY = static_cast<int>(y);
    }

    x -= elapsed * config::speed::shark / 1000.0;
    currentScreenX = static_cast<int>(x);
    markRedrawArea();
}

void Shark::draw() {
    if (!visible || !image.surface)
        return;
    image.blitTo(engine->getScreen(), 0, 0, static_cast<int>(x), static_cast<int>(y), drawWidth,
                 drawHeight);
}
