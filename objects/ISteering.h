#pragma once
#include "Steering.h"

// What the submarine steers by; the game's controls answer it.
class ISteering {
  public:
    virtual Steering steering() const = 0;

  protected:
    ~ISteering() = default;
};
