/*
 * Runs a mine through drifting, being hit, exploding and vanishing, and draws each stage. A
 * torpedo hit sets exploding and detonated: the first lasts as long as the animation, the second
 * stays set and keeps the chain sinking after the body is gone. visible decides whether the
 * submarine can crash on the mine. Each step must move the mine first and call finishStep() last,
 * because that marks the area to repaint.
 */
#include "NavalMine.h"

#include "BaseEngine.h"
#include "DataFolder.h"
#include "GameConfig.h"
#include "IRunEffects.h"
#include "Torpedo.h"

// One set of pictures serves all mines; a mine's constructor loads whichever of them is not loaded
// yet.
Image NavalMine::mineImage;
Image NavalMine::chainImage;
Image NavalMine::lightsImage;
Image NavalMine::explosionImage;

namespace {
namespace files = config::files;
using config::mine::bodyOffset;
using config::mine::chainX;
using config::mine::explosionEnd;
using config::mine::explosionFrameSize;
using config::mine::explosionFrameTime;
using config::mine::lightsFrameHeight;
using config::mine::lightsFrameTime;
using config::mine::lightsFrameWidth;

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
    bool ok = mineImage.require(DataFolder::file(files::mine).c_str());
    // The call stands left of && so that an earlier failure cannot skip it.
    ok = chainImage.require(DataFolder::file(files::chain).c_str()) && ok;
    ok = lightsImage.require(DataFolder::file(files::lights).c_str()) && ok;
    ok = explosionImage.require(DataFolder::file(files::explosion).c_str()) && ok;
    return ok;
}

NavalMine::NavalMine(BaseEngine* engine, int x, int y) : GameObject(engine) {
    placeAt(ObjectKind::Mine, x, y);
    visible = true;
    chainTop = y + config::mine::chainTop;
    loadIfNeeded(mineImage, DataFolder::file(files::mine).c_str());
    loadIfNeeded(chainImage, DataFolder::file(files::chain).c_str());
    loadIfNeeded(lightsImage, DataFolder::file(files::lights).c_str());
    loadIfNeeded(explosionImage, DataFolder::file(files::explosion).c_str());
    // The refreshed area reaches from the mine down to the bottom of the window,
    // so the sinking chain is always repainted.
    drawWidth = explosionImage.width() + 1;
    drawHeight = engine->getHeight() - y;
}

// x and y are the corner at which the explosion is drawn; the body is drawn bodyOffset further in,
// so collision tests need the shifted corner.
int NavalMine::getX() const {
    return static_cast<int>(x + bodyOffset);
}

int NavalMine::getY() const {
    return static_cast<int>(y + bodyOffset);
}

SDL_Surface* NavalMine::getImageSurface() const {
    return mineImage.surface;
}

void NavalMine::advanceLights(int elapsed) {
    lightsTime += elapsed;
    // Whole-number division picks the frame before the multiplication turns it into a pixel
    // column: if frames lasted 100 ms, 250 ms would give frame 2.
    lightsFrameX = lightsTime % 1000 / lightsFrameTime * lightsFrameWidth;
}

void NavalMine::advanceExplosion(int elapsed) {
    if (!exploding)
        return;
    explosionTime += elapsed;
    int r = explosionTime % 1000;
    // Past the end, visible is cleared too, which stops the body from being drawn again and from
    // sinking the submarine.
    if (r > explosionEnd) {
        exploding = false;
        visible = false;
    }
    explosionFrameX = r / explosionFrameTime * explosionFrameSize;
}

void NavalMine::sinkChain(int elapsed) {
    if (currentScreenY < engine->getHeight() && detonated)
        chainTop += elapsed * config::speed::chainSink / 1000.0;
}

void NavalMine::drift(int elapsed) {
    // The old position is saved before the move, since moveWithFloor() changes the screen column.
    previousScreenX = currentScreenX;
    previousScreenY = currentScreenY;
    moveWithFloor(elapsed);
}

void NavalMine::finishStep(int elapsed) {
    advanceLights(elapsed);
    advanceExplosion(elapsed);
    sinkChain(elapsed);
    markRedrawArea();
}

void NavalMine::update(int elapsed) {
    // Tested on the position before this step's move.
    if (visible && currentScreenX < -drawWidth)
        visible = false;
    drift(elapsed);
    finishStep(elapsed);
}

void NavalMine::draw() {
    SDL_Surface* screen = engine->getScreen();
    // The chain shows even after the mine itself is gone.
    int linkHeight = chainImage.height();
    // A link height of zero would keep the loop below from ever advancing.
    if (linkHeight > 0) {
        const int linkX = static_cast<int>(x + chainX);
        for (int a = static_cast<int>(chainTop); a < engine->getHeight(); a += linkHeight)
            chainImage.blitTo(screen, 0, 0, linkX, a, chainImage.width(), linkHeight);
    }
    if (!visible)
        return;
    if (exploding) {
        explosionImage.blitTo(screen, explosionFrameX, 0, static_cast<int>(x), static_cast<int>(y),
                              explosionFrameSize, explosionFrameSize);
        return;
    }
    mineImage.blitTo(screen, 0, 0, static_cast<int>(x + bodyOffset),
                     static_cast<int>(y + bodyOffset), mineImage.width(), mineImage.height());
    for (const auto& light : lightOffsets)
        lightsImage.blitTo(screen, lightsFrameX, 0, static_cast<int>(x + light.dx),
                           static_cast<int>(y + light.dy), lightsFrameWidth, lightsFrameHeight);
}

bool NavalMine::touchedBySubmarine(IRunEffects&) {
    return visible;
}

bool NavalMine::touchedByTorpedo(Torpedo& torpedo, IRunEffects& run) {
    exploding = true;
    // Not cleared when the explosion ends: it lets sinkChain() go on and stops a RisingMine from
    // climbing.
    detonated = true;
    torpedo.spend();
    run.mineExploded();
    return true;
}
