#pragma once
#include "PickupItem.h"

class Fuel : public PickupItem {
  public:
    Fuel(BaseEngine* engine, int x, int y);

    static bool loadImages();
    static Image image;
};
