#pragma once

// What an item may do to the run that touched it.
class IRunEffects {
  public:
    // Points for the run, heard as a coin.
    virtual void scorePoints(int points) = 0;
    // A full tank, heard as a fuel can.
    virtual void fillTank() = 0;
    virtual void mineExploded() = 0;

  protected:
    // Never deleted through this interface.
    ~IRunEffects() = default;
};
