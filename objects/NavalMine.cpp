/*
 * Moves, animates and draws a chained mine and reports which part of the window it changed. An
 * update saves the old position and drifts, then advances lights, explosion and chain, and marks
 * the redraw area last. A torpedo hit sets two flags, which later updates turn into an explosion
 * and a sinking chain. The drawing goes through put, which records each blit, so reportChanges can
 * rerun draw without painting and compare. The four pictures are static, so the mines share them.
 */
#include "NavalMine.h"

#include <algorithm>

#include "ChangedRegion.h"

#include "BaseEngine.h"
#include "DataFolder.h"
#include "GameConfig.h"
#include "IRunEffects.h"
#include "Torpedo.h"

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
    // The call stands left of &&, so an earlier failure cannot short-circuit it.
    ok = chainImage.require(DataFolder::file(files::chain).c_str()) && ok;
    ok = lightsImage.require(DataFolder::file(files::lights).c_str()) && ok;
    ok = explosionImage.require(DataFolder::file(files::explosion).c_str()) && ok;
    return ok;
}

NavalMine::NavalMine(BaseEngine* engine, int x, int y) : GameObject(engine) {
    placeAt(ObjectKind::Mine, x, y);
    visible = true;
    // A height in the window, kept apart from y so that the chain can sink on its own.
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

// The body's left edge: x itself is the corner of the larger area in which the explosion and the
// lights are placed.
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
    // The time wraps each second, so 2350 ms counts as 350. The integer division must come before
    // the multiplication, to land on a whole frame of the strip.
    lightsFrameX = lightsTime % 1000 / lightsFrameTime * lightsFrameWidth;
}

void NavalMine::advanceExplosion(int elapsed) {
    if (!exploding)
        return;
    explosionTime += elapsed;
    int r = explosionTime % 1000;
    // r stays below 1000, so explosionEnd has to be under 999 for the explosion to finish.
    // Clearing visible here also ends contact with the submarine.
    if (r > explosionEnd) {
        exploding = false;
        visible = false;
    }
    explosionFrameX = r / explosionFrameTime * explosionFrameSize;
}

void NavalMine::sinkChain(int elapsed) {
    // Depends on detonated, not exploding, so the chain goes on sinking after the explosion has
    // ended. Dividing by 1000.0 keeps the fractions of a pixel that short steps add up.
    if (currentScreenY < engine->getHeight() && detonated)
        chainTop += elapsed * config::speed::chainSink / 1000.0;
}

void NavalMine::drift(int elapsed) {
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
    if (!blits.inDryRun())
        blits.drawing();
    // The chain shows even after the mine itself is gone.
    int linkHeight = chainImage.height();
    // A height of zero would keep the loop below from ever advancing.
    if (linkHeight > 0) {
        const int linkX = static_cast<int>(x + chainX);
        // With links 30 high, a chain top of 500 and a window 600 high, links go at 500, 530, 560
        // and 590; the last one runs past the edge.
        for (int a = static_cast<int>(chainTop); a < engine->getHeight(); a += linkHeight)
            put(chainImage, 0, 0, linkX, a, chainImage.width(), linkHeight);
    }
    if (!visible)
        return;
    if (exploding) {
        put(explosionImage, explosionFrameX, 0, static_cast<int>(x), static_cast<int>(y),
            explosionFrameSize, explosionFrameSize);
        return;
    }
    put(mineImage, 0, 0, static_cast<int>(x + bodyOffset), static_cast<int>(y + bodyOffset),
        mineImage.width(), mineImage.height());
    for (const auto& light : lightOffsets)
        put(lightsImage, lightsFrameX, 0, static_cast<int>(x + light.dx),
            static_cast<int>(y + light.dy), lightsFrameWidth, lightsFrameHeight);
}

void NavalMine::put(Image& image, int srcX, int srcY, int x, int y, int w, int h) {
    // Noted before the dry-run test, so a real draw and a dry run leave lists that can be
    // compared.
    blits.note({&image, srcX, srcY, x, y, w, h});
    if (blits.inDryRun())
        return;
    const SDL_Rect at{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(w),
                      static_cast<Uint16>(h)};
    engine->drawInChangedParts(at,
                               [&] { image.blitTo(engine->getScreen(), srcX, srcY, x, y, w, h); });
}

// The smallest rectangle round all the blits: 30x40 at (10, 20) and 20x20 at (50, 10) give 60x50
// at (10, 10). The sums are made in int and limited at the end, because SDL 1.2 rectangles hold
// 16-bit values.
SDL_Rect NavalMine::boxOf(const std::vector<Blit>& blits) {
    if (blits.empty())
        return SDL_Rect{0, 0, 0, 0};
    int x1 = blits[0].x, y1 = blits[0].y, x2 = x1, y2 = y1;
    for (const Blit& b : blits) {
        x1 = std::min(x1, b.x);
        y1 = std::min(y1, b.y);
        x2 = std::max(x2, b.x + b.w);
        y2 = std::max(y2, b.y + b.h);
    }
    return {static_cast<Sint16>(std::clamp(x1, -32768, 32767)),
            static_cast<Sint16>(std::clamp(y1, -32768, 32767)),
            static_cast<Uint16>(std::min(x2 - x1, 65535)),
            static_cast<Uint16>(std::min(y2 - y1, 65535))};
}

bool NavalMine::reportChanges(ChangedRegion& region) {
    // With no earlier draw there is nothing to compare, and false says so. True with nothing added
    // means that the mine looks the same.
    if (!blits.hasDrawn())
        return false;
    blits.dryRun([&] { draw(); });
    if (blits.changed()) {
        // Both boxes count: the old one has to be cleared and the new one painted.
        region.add(boxOf(blits.drawn()));
        region.add(boxOf(blits.wouldDraw()));
    }
    return true;
}

bool NavalMine::touchedBySubmarine(IRunEffects&) {
    return visible;
}

bool NavalMine::touchedByTorpedo(Torpedo& torpedo, IRunEffects& run) {
    exploding = true;
    detonated = true;
    torpedo.spend();
    run.mineExploded();
    return true;
}
