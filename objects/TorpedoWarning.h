#pragma once
#include "OverlayObject.h"

class Flare;
class Torpedo;

// The torpedo's warning at the screen's left edge: a marker at its height
// from the moment it exists until it comes into view, pulsing with each of
// its pings; while a flare pulls it, the marker turns the flare's colour
// and a dotted line shows the pull.
class TorpedoWarning : public OverlayObject {
  public:
    explicit TorpedoWarning(BaseEngine* engine) : OverlayObject(engine) {}

    // The torpedo to follow (none: nothing shown) and the player's flare.
    void follow(const Torpedo* torpedo, const Flare* flare) {
        followed = torpedo;
        decoy = flare;
    }
    // A ping was heard (or would be, with the sound off).
    void pulse() { sincePulse = 0; }
    // Reduced motion: the ping shows in the colour alone, not the size.
    void keepStill(bool still) { motionless = still; }

    // Shown in this pass: the torpedo still out of view.
    bool isShown() const { return hasBox(); }
    // The marker's centre height, while shown.
    int markerY() const { return markY; }
    bool showsPull() const { return pulled; }

    void update(int elapsed) override;
    void draw() override;

    static constexpr int pulseMs = 200;

  private:
    const Torpedo* followed = nullptr;
    const Flare* decoy = nullptr;
    int sincePulse = pulseMs;
    bool motionless = false;
    int markY = 0;
    bool pulled = false;
    int pullX = 0;
    int pullY = 0;
};
