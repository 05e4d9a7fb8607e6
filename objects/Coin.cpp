#include "Coin.h"

#include "DataFolder.h"
#include "GameConfig.h"

Image Coin::image;

bool Coin::loadImages() {
    return image.require(DataFolder::file(config::files::coin).c_str());
}

Coin::Coin(BaseEngine* engine, int x, int y)
    : PickupItem(engine, ObjectKind::Coin, x, y, image, config::files::coin) {}
