#pragma once
#include "OverlayObject.h"

// The submarine bursting where it crashed: the mines' explosion picture
// played over it on the real clock (the game clock stands still once a run
// is over), with a brief white flash; still, without the flash, for a
// player who asked for reduced motion.
class CrashBurst : public OverlayObject {
  public:
    explicit CrashBurst(BaseEngine* engine) : OverlayObject(engine) {}

    // Bursts centred on (centreX, centreY) from the tick now.
    void start(int centreX, int centreY, int now, bool reducedMotion);
    void stop();
    // Still bursting at the tick now.
    bool isBursting(int now) const;
    bool isStarted() const { return started; }
    // Where it bursts.
    int centreX() const { return cx; }
    int centreY() const { return cy; }
    // Whether the flash shows at the tick now (for tests).
    bool isFlashing(int now) const;

    // The tick the next draw is for; update has no real clock.
    void advanceTo(int now) { tick = now; }
    void update(int elapsed) override;
    void draw() override;

    // How long the burst lasts, and its flash.
    static constexpr int durationMs = 950;
    static constexpr int flashMs = 140;

  private:
    int frameAt(int now) const;

    bool started = false;
    bool still = false;
    int startedAt = 0;
    int tick = 0;
    int cx = 0;
    int cy = 0;
};
