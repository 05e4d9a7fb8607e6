#pragma once

// Which keys are held now, by SDL key code; what steering reads.
class IHeldKeys {
  public:
    virtual bool held(int key) const = 0;

  protected:
    ~IHeldKeys() = default;
};
