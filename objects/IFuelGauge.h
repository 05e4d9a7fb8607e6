#pragma once
#include "IObservable.h"

// A subject whose fuel level can be read when it notifies.
class IFuelGauge : public IObservable {
  public:
    virtual double fuelLevel() const = 0;

  protected:
    ~IFuelGauge() = default;
};
