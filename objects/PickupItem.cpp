/*
 * Drifts, draws and retires an item made of one picture. visible is its whole life state: while it
 * is set the item is drawn and can be collected, and a touch by the submarine or a torpedo clears
 * it. Both touches return false, so neither the submarine nor the torpedo is lost.
 */
#include "PickupItem.h"

#include "BaseEngine.h"
#include "DataFolder.h"
#include "IRunEffects.h"

PickupItem::PickupItem(BaseEngine* engine, ObjectKind itemKind, int x, int y, Image& picture,
                       const char* file)
    : GameObject(engine), picture(picture) {
    placeAt(itemKind, x, y);
    visible = true;
    if (!picture.loaded)
        picture.load(DataFolder::file(file).c_str());
    // The extra pixel only widens the erased and refreshed area.
    drawWidth = picture.width() + 1;
    drawHeight = picture.height() + 1;
}

void PickupItem::update(int elapsed) {
    driftLeft(elapsed);
}

void PickupItem::draw() {
    if (!visible)
        return;
    picture.blitTo(engine->getScreen(), 0, 0, static_cast<int>(x), static_cast<int>(y),
                   picture.width(), picture.height());
}

SDL_Surface* PickupItem::getImageSurface() const {
    return picture.surface;
}

bool PickupItem::touchedBySubmarine(IRunEffects& run) {
    // Guarded by visible, so an overlap lasting several steps gives its effect once.
    if (visible) {
        collect(run);
        visible = false;
    }
    return false;
}

bool PickupItem::touchedByTorpedo(Torpedo&, IRunEffects&) {
    visible = false;
    return false;
}
