#pragma once
#include "NavalMine.h"

// A mine that, once in view, rises on its lengthening chain.
class RisingMine : public NavalMine {
  public:
    RisingMine(BaseEngine* engine, int x, int y);
    void update(int elapsed) override;
};
