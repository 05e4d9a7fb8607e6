#include "WebFramePacer.h"

#include <algorithm>

#include "LoopPacer.h"

bool WebFramePacer::due(double now, int rate) {
    if (rate <= LoopPacer::uncapped)
        return true;
    const double period = 1000.0 / rate;
    if (nextDue && now < nextDue - period / 4)
        return false;
    // On schedule (from an early frame's time), or afresh after a frame a
    // whole period late.
    nextDue = nextDue && now - nextDue < period ? std::min(now, nextDue) + period : now + period;
    return true;
}
