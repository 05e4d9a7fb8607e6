/*
 * A pickup item that refills the tank, its picture shared between instances.
 */
#pragma once
#include "PickupItem.h"

class Fuel : public PickupItem {
  public:
    Fuel(BaseEngine* engine, int x, int y);

    static Image image;

  protected:
    void collect(IRunEffects& run) override;
};
