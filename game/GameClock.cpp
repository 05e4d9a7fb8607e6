/*
 * Turns engine ticks into game time by subtracting skipped, an offset that resume and pass enlarge
 * whenever time went by that the game must not play.
 */
#include "GameClock.h"

#include <algorithm>

#include "StallBound.h"

namespace {
int minus(int a, int b) {
    return static_cast<int>(static_cast<Uint32>(a) - static_cast<Uint32>(b));
}
int plus(int a, Uint32 b) {
    return static_cast<int>(static_cast<Uint32>(a) + b);
}
} // namespace

int GameClock::read(int tick) const {
    return frozen ? frozenTime : minus(tick, skipped);
}

void GameClock::freeze(int tick) {
    if (frozen)
        return;
    frozenTime = minus(tick, skipped);
    frozen = true;
}

void GameClock::resume(int tick) {
    if (!frozen)
        return;
    skipped = minus(tick, frozenTime);
    frozenTime = 0;
    frozen = false;
}

GameClock::Pass GameClock::pass(int tick, Uint32 ownMs, Uint32 stallBound) {
    if (!started) {
        lastPassTime = read(tick);
        started = true;
    }
    int now = read(tick);
    Uint32 gap = static_cast<Uint32>(minus(now, lastPassTime));
    const Uint32 own = std::min(gap, ownMs);
    // With the last pass at 1000, nothing skipped, tick 1050 and ownMs 20, skipped becomes 20, now
    // 1030 and gap 30; own is capped at gap, so the subtraction cannot wrap.
    if (own) {
        skipped = plus(skipped, own);
        now = minus(now, static_cast<int>(own));
        gap -= own;
    }
    Pass result{static_cast<int>(gap), false};
    if (StallBound::isStall(gap, stallBound)) {
        skipped = plus(skipped, gap);
        now = lastPassTime;
        result = Pass{0, true};
    }
    lastPassTime = now;
    return result;
}
