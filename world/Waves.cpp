/*
 * Scrolls a row of repeated picture tiles leftwards across the window, all objects sharing one
 * static image. Updates move a fractional offset; drawing truncates it to whole pixels and
 * remembers that shift. The change report compares the two, so it depends on an earlier successful
 * draw.
 */
#include "Waves.h"

#include "BaseEngine.h"
#include "ChangedRegion.h"
#include "DataFolder.h"
#include "GameConfig.h"

Image Waves::image;

namespace {
const char* const pictureFile = config::files::waves;
const int tileWidth = config::scenery::waveTile;
const int bandTop = config::scenery::waveTop;
const int bandHeight = config::scenery::waveHeight;
// Tiles reach this far past the window, so a shifted row still covers it.
const int tileReach = 250;
} // namespace

Waves::Waves(BaseEngine* engine, double speed)
    : DisplayableObject(engine), speed(speed), cruiseSpeed(speed) {
    if (!image.loaded)
        image.load(DataFolder::file(pictureFile).c_str());
}

Waves::~Waves() = default;

bool Waves::loadImages() {
    return image.require(DataFolder::file(pictureFile).c_str());
}

void Waves::scroll(bool moving) {
    speed = moving ? cruiseSpeed : 0.0;
}

void Waves::update(int elapsed) {
    // Wrapping before the move lets the offset pass -202 for one frame.
    if (offset < -static_cast<double>(tileWidth))
        offset = 0.0;
    // Dividing by 1000.0 keeps fractions: 20 ms at 50 pixels per second moves 1 pixel.
    offset = offset - elapsed / 1000.0 * speed;
}

void Waves::draw() {
    drawnKnown = false;
    if (!image.surface)
        return;
    const int shift = static_cast<int>(offset);
    SDL_Rect band;
    getUpdateRect(&band);
    // With 202-pixel tiles the row ends at least 250 pixels past the window, so shifts down to
    // -250 leave no gap at the right.
    engine->drawInChangedParts(band, [&] {
        for (int k = 0; k < engine->getWidth() + tileReach; k += tileWidth)
            image.blitTo(engine->getScreen(), 0, 0, k + shift, bandTop, tileWidth, bandHeight);
    });
    drawnShift = shift;
    drawnKnown = true;
}

bool Waves::reportChanges(ChangedRegion& region) {
    if (!drawnKnown || !image.surface)
        return false;
    // Sub-pixel movement adds nothing: offsets -3.2 and -3.9 both draw at -3.
    if (static_cast<int>(offset) != drawnShift) {
        SDL_Rect band;
        getUpdateRect(&band);
        region.add(band);
    }
    return true;
}

void Waves::getUpdateRect(SDL_Rect* out) const {
    out->x = 0;
    out->y = bandTop;
    out->w = static_cast<Uint16>(engine->getWidth());
    out->h = bandHeight;
}

void Waves::erase() {
    SDL_Rect r;
    getUpdateRect(&r);
    engine->copyBackgroundRect(r.x, r.y, r.w, r.h);
}
