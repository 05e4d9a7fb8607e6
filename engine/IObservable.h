#pragma once
#include <vector>

class IObserver;

// A subject: keeps its observers in attach order and notifies them.
class IObservable {
  public:
    virtual void attach(IObserver* observer);
    virtual void detach(IObserver* observer);
    virtual void notifyObservers();

    std::vector<IObserver*> observers;

  protected:
    // Never deleted through this interface.
    ~IObservable() = default;
};
