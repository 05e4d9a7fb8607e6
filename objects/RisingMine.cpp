#include "RisingMine.h"

#include "BaseEngine.h"
#include "GameConfig.h"

using config::mine::riseStartX;
using config::mine::riseStopY;

RisingMine::RisingMine(BaseEngine* engine, int x, int y) : NavalMine(engine, x, y) {}

void RisingMine::update(int elapsed) {
    drift(elapsed);
    if (currentScreenX <= riseStartX && currentScreenY > riseStopY && !detonated) {
        // The chain follows the mine from the position before this step's rise.
        chainTop = y + config::mine::risingChainTop;
        y -= elapsed * config::speed::mineRise / 1000.0;
        currentScreenY = static_cast<int>(y);
    }
    finishStep(elapsed);
}
