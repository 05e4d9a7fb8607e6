#pragma once
#include <vector>

#include "OverlayObject.h"

// A small "+1" rising and fading where a point was gained: at a coin taken,
// and by the submarine at each 100 m.
class ScorePops : public OverlayObject {
  public:
    enum class Kind { Coin, Distance };
    explicit ScorePops(BaseEngine* engine) : OverlayObject(engine) {}

    // A point gained with its centre at (x, y).
    void add(Kind kind, int x, int y);
    void clear() { pops.clear(); }
    // Reduced motion: each stays where it came, and goes.
    void keepStill(bool still) { motionless = still; }
    int count() const { return static_cast<int>(pops.size()); }
    // How far the index'th has risen, in pixels.
    int risen(int index) const;

    void update(int elapsed) override;
    void draw() override;

    static constexpr int lifeMs = 900;
    static constexpr int rise = 36;
    static constexpr const char* text = "+1";

  private:
    struct Pop {
        Kind kind;
        int x, y, age;
    };
    std::vector<Pop> pops;
    bool motionless = false;
};
