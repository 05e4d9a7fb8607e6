#include "IObservable.h"

#include <algorithm>

#include "IObserver.h"

void IObservable::attach(IObserver* observer) {
    observers.push_back(observer);
}

void IObservable::detach(IObserver* observer) {
    observers.erase(std::remove(observers.begin(), observers.end(), observer), observers.end());
}

void IObservable::notifyObservers() {
    // The count is taken once: observers attached during the walk wait for the
    // next notification. The size check keeps a detach inside onNotify from
    // reading past the end.
    const std::size_t count = observers.size();
    for (std::size_t i = 0; i < count && i < observers.size(); ++i)
        observers[i]->onNotify(this);
}
