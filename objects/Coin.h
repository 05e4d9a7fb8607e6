/*
 * A pickup item worth points, with one picture for all instances.
 */
#pragma once
#include "PickupItem.h"

class Coin : public PickupItem {
  public:
    Coin(BaseEngine* engine, int x, int y);

    static Image image;

  protected:
    void collect(IRunEffects& run) override;
};
