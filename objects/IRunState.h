#pragma once

// Whether a run is being played (not paused, over or in a menu).
class IRunState {
  public:
    virtual bool isRunUnderWay() const = 0;

  protected:
    ~IRunState() = default;
};
