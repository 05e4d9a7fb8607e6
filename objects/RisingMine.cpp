#include "RisingMine.h"

#include "BaseEngine.h"

namespace {
// It starts rising once it has entered the 1100-pixel-wide window and stops
// 130 pixels below its top.
const int riseStartX = 1100;
const int riseStopY = 130;
} // namespace

RisingMine::RisingMine(BaseEngine* engine, int x, int y) : NavalMine(engine, x, y) {}

void RisingMine::update(int elapsed) {
    previousScreenX = currentScreenX;
    previousScreenY = currentScreenY;
    x -= elapsed * 70.0 / 1000.0;
    currentScreenX = static_cast<int>(x);
    if (currentScreenX <= riseStartX && currentScreenY > riseStopY && !detonated) {
        // The chain follows the mine from the position before this step's rise.
        chainTop = y + 98;
        y -= elapsed * 10.0 / 1000.0;
        currentScreenY = static_cast<int>(y);
    }
    advanceLights(elapsed);
    advanceExplosion(elapsed);
    sinkChain(elapsed);
    markRedrawArea();
}
