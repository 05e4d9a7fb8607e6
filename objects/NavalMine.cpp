#include "NavalMine.h"

#include "BaseEngine.h"
#include "DataFolder.h"

Image NavalMine::mineImage;
Image NavalMine::chainImage;
Image NavalMine::lightsImage;
Image NavalMine::explosionImage;

namespace {
const char* const mineFile = "mine.png";
const char* const chainFile = "chain.png";
const char* const lightsFile = "lights-red.png";
const char* const explosionFile = "explosion.png";

const int lightsFrameWidth = 15;
const int lightsFrameHeight = 14;
const int explosionFrameSize = 128;

// Where the seven warning lights sit on the mine, in drawing order.
const struct {
    int dx, dy;
} lightOffsets[7] = {{54, 12}, {24, 23}, {96, 52}, {85, 80}, {23, 80}, {12, 52}, {83, 23}};

void loadIfNeeded(Image& image, const char* path) {
    if (!image.loaded)
        image.load(path);
}
} // namespace

bool NavalMine::loadImages() {
    // Every picture is tried, so each missing one is named.
    bool ok = mineImage.require(DataFolder::file(mineFile).c_str());
    ok = chainImage.require(DataFolder::file(chainFile).c_str()) && ok;
    ok = lightsImage.require(DataFolder::file(lightsFile).c_str()) && ok;
    ok = explosionImage.require(DataFolder::file(explosionFile).c_str()) && ok;
    return ok;
}

NavalMine::NavalMine(BaseEngine* engine, int x, int y) : GameObject(engine) {
    placeAt(ObjectKind::Mine, x, y);
    visible = true;
    chainTop = y + 97;
    loadIfNeeded(mineImage, DataFolder::file(mineFile).c_str());
    loadIfNeeded(chainImage, DataFolder::file(chainFile).c_str());
    loadIfNeeded(lightsImage, DataFolder::file(lightsFile).c_str());
    loadIfNeeded(explosionImage, DataFolder::file(explosionFile).c_str());
    // The refreshed area reaches from the mine down to the bottom of the window,
    // so the sinking chain is always repainted.
    drawWidth = explosionImage.width() + 1;
    drawHeight = engine->height - y;
}

int NavalMine::getX() {
    return static_cast<int>(x + 18);
}

int NavalMine::getY() {
    return static_cast<int>(y + 18);
}

SDL_Surface* NavalMine::getImageSurface() {
    return mineImage.surface;
}

void NavalMine::advanceLights(int elapsed) {
    lightsTime += elapsed;
    lightsFrameX = lightsTime % 1000 / 100 * lightsFrameWidth;
}

void NavalMine::advanceExplosion(int elapsed) {
    if (!exploding)
        return;
    explosionTime += elapsed;
    int r = explosionTime % 1000;
    if (r > 950) {
        exploding = false;
        visible = false;
    }
    explosionFrameX = r / 25 * explosionFrameSize;
}

void NavalMine::sinkChain(int elapsed) {
    if (currentScreenY < engine->height && detonated)
        chainTop += elapsed * 120.0 / 1000.0;
}

void NavalMine::update(int elapsed) {
    previousScreenX = currentScreenX;
    previousScreenY = currentScreenY;
    // Tested on the position before this step's move.
    if (visible && currentScreenX < -drawWidth)
        visible = false;
    x -= elapsed * 70.0 / 1000.0;
    currentScreenX = static_cast<int>(x);
    advanceLights(elapsed);
    advanceExplosion(elapsed);
    sinkChain(elapsed);
    markRedrawArea();
}

void NavalMine::draw() {
    SDL_Surface* screen = engine->screen;
    // The chain shows even after the mine itself is gone.
    int linkHeight = chainImage.height();
    if (linkHeight > 0) {
        int chainX = static_cast<int>(x + 59);
        for (int a = static_cast<int>(chainTop); a < engine->height; a += linkHeight)
            chainImage.blitTo(screen, 0, 0, chainX, a, chainImage.width(), linkHeight);
    }
    if (!visible)
        return;
    if (exploding) {
        explosionImage.blitTo(screen, explosionFrameX, 0, static_cast<int>(x), static_cast<int>(y),
                              explosionFrameSize, explosionFrameSize);
        return;
    }
    mineImage.blitTo(screen, 0, 0, static_cast<int>(x + 18), static_cast<int>(y + 18),
                     mineImage.width(), mineImage.height());
    for (const auto& light : lightOffsets)
        lightsImage.blitTo(screen, lightsFrameX, 0, static_cast<int>(x + light.dx),
                           static_cast<int>(y + light.dy), lightsFrameWidth, lightsFrameHeight);
}
