#pragma once
#include "IListRebuild.h"
#include "IPanelText.h"
#include "IRunState.h"
#include "SceneSlot.h"

class DisplayableObject;

// Everything the objects and the world may ask of the game, each part its
// own narrow interface that the scene hands to the objects needing it.
class IGameContext : public IPanelText, public IRunState, public IListRebuild {
  public:
    virtual DisplayableObject* getSceneObject(SceneSlot slot) = 0;

  protected:
    // Never deleted through this interface.
    ~IGameContext() = default;
};
