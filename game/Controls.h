#pragma once
#include <array>
#include <vector>

#include "Action.h"
#include "GameConfig.h"
#include "ISteering.h"
#include "InputEvent.h"

class IHeldKeys;
class InputMap;

// What the player holds and presses, from every device: keys through the
// bindings, the first pad's buttons, hat and left stick, and the actions,
// steering and pad inputs a platform injects. The submarine steers by it.
class Controls : public ISteering {
  public:
    // Keys count as held by the engine's table (none: no keyboard).
    explicit Controls(const InputMap& map, const IHeldKeys* keys = nullptr)
        : map(map), keys(keys) {}

    // Takes one input of a pad or a platform; gives the actions it presses.
    // Keys reach the game through the engine's key slot and table only.
    std::vector<Action> handle(const InputEvent& input);
    // Full lean for a held direction (right before left, up before down),
    // else the stick's lean past the dead zone, else the injected steering.
    Steering steering() const override;
    bool held(Action action) const;
    // Everything a pad holds is let go (the pad went away).
    void releasePad();

    // The stick's dead zone, a part of its travel from 0 to 0.9.
    double deadZone() const { return zone; }
    // From the settings ("pad.deadzone").
    void setDeadZone(double part) { zone = part; }
    // A stick value (-1..1) past the dead zone, rescaled to -1..1.
    double lean(double value) const;

  private:
    const InputMap& map;
    const IHeldKeys* keys;
    std::array<bool, actionCount> byPad{};
    std::array<bool, actionCount> byHat{};
    std::array<bool, actionCount> injected{};
    double stickX = 0.0, stickY = 0.0;
    double steerX = 0.0, steerY = 0.0;
    double zone = config::pad::deadZone;
};
