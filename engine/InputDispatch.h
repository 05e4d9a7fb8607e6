#pragma once
#include <SDL.h>

#include <memory>

#include "IHeldKeys.h"

class BaseEngine;
class EngineWindow;

// The engine's event dispatch: drains SDL's queue once a pass, keeps the
// table of held keys and the pointer's last positions, and hands each event
// to the one slot of the engine it is for.
class InputDispatch final : public IHeldKeys {
  public:
    // One entry more than SDLK_LAST.
    static constexpr int keyTableSize = 324;

    // The table exists from start to shutDown; no key is held outside it.
    void openTable();
    void closeTable();
    bool tableOpen() const { return keyStates != nullptr; }
    int keyState(int key) const;
    bool held(int key) const override { return keyState(key) != 0; }

    // Every queued event, in order; false at once when the window was
    // closed (the rest of the queue stays).
    bool drain(BaseEngine& engine, EngineWindow& window);

  private:
    friend class EngineProbe;

    void setKey(int key, int value);

    std::unique_ptr<int[]> keyStates;
    int mouseDownX = 0, mouseDownY = 0;
    int mouseUpX = 0, mouseUpY = 0;
    int mouseX = 0, mouseY = 0;
};
