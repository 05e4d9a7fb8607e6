#include "Fuel.h"

#include "DataFolder.h"
#include "GameConfig.h"

Image Fuel::image;

bool Fuel::loadImages() {
    return image.require(DataFolder::file(config::files::fuel).c_str());
}

Fuel::Fuel(BaseEngine* engine, int x, int y)
    : PickupItem(engine, ObjectKind::Fuel, x, y, image, config::files::fuel) {}
