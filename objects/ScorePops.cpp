/*
 * Keeps a list of short-lived "+1" labels and draws each one climbing from where it was added.
 * Entries start at age 0; update ages them, drops those that have reached their lifetime and fits
 * the overlay's box around the rest, and draw works out each height from the age alone.
 */
#include "ScorePops.h"

#include <algorithm>

#include "GameConfig.h"

namespace {
constexpr int size = config::fontSize::label;
constexpr Uint32 coinColour = 0xFFE27A;
constexpr Uint32 distanceColour = 0xA8ECFF;
constexpr Uint32 shadowColour = 0x0B1E2A;
// Room for the text above and beside its centre.
constexpr int halfWidth = 16;
constexpr int halfHeight = 14;
} // namespace

void ScorePops::add(Kind kind, int x, int y) {
    pops.push_back({kind, x, y, 0});
}

int ScorePops::risen(int index) const {
    const Pop& pop = pops.at(static_cast<size_t>(index));
    // Multiplied before dividing, as whole numbers would otherwise give 0 throughout: at age 450
    // it is 36 * 450 / 900 = 18 pixels.
    return motionless ? 0 : rise * pop.age / lifeMs;
}

void ScorePops::update(int elapsed) {
    for (Pop& pop : pops)
        pop.age += std::max(elapsed, 0);
    std::erase_if(pops, [](const Pop& pop) { return pop.age >= lifeMs; });
    if (pops.empty()) {
        hideBox();
        return;
    }
    int left = pops.front().x, right = left, top = pops.front().y, bottom = top;
    for (const Pop& pop : pops) {
        left = std::min(left, pop.x);
        right = std::max(right, pop.x);
        // The full rise is reserved from the start, so the box covers a label at every age.
        top = std::min(top, pop.y - rise);
        bottom = std::max(bottom, pop.y);
    }
    placeBox(left - halfWidth, top - halfHeight, right - left + 2 * halfWidth,
             bottom - top + 2 * halfHeight);
}

void ScorePops::draw() {
    for (int i = 0; i < count(); ++i) {
        const Pop& pop = pops[static_cast<size_t>(i)];
        const int up = risen(i);
        const int w = textWidth(text, size);
        const int x = pop.x - w / 2, y = pop.y - up - halfHeight + 2;
        // A dark edge keeps it legible over the submarine and the sky.
        drawLabel(x + 1, y + 1, text, size, shadowColour);
        drawLabel(x, y, text, size, pop.kind == Kind::Coin ? coinColour : distanceColour);
    }
}
