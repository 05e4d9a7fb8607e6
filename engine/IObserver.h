#pragma once

class IObservable;

// Receives notifications from an IObservable it is attached to.
class IObserver {
  public:
    virtual void onNotify(IObservable* subject) = 0;

  protected:
    // Never deleted through this interface.
    ~IObserver() = default;
};
