#pragma once
#include <string>

#include "Action.h"
#include "SceneSlot.h"

class BaseEngine;
class DisplayableObject;

// What the objects and the world need from the game that runs them.
class IGameContext {
  public:
    // The game behind an engine, or null for a plain engine (as in tests).
    static IGameContext* of(BaseEngine* engine);

    virtual DisplayableObject* getSceneObject(SceneSlot slot) = 0;
    // True while a run is being played (not paused, over or in a menu).
    virtual bool isRunUnderWay() const = 0;
    virtual void rebuildObjectList() = 0;
    virtual int measureTextWidth(const char* text, int pointSize) = 0;
    // How the key bound to an action is shown (panels follow the bindings).
    virtual std::string keyLabel(Action action) = 0;

  protected:
    // Never deleted through this interface.
    ~IGameContext() = default;
};
