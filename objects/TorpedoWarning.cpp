/*
 * Marks a torpedo that is still left of the screen and shows when a flare has drawn it off. Each
 * update reads the followed torpedo afresh, then either hides the box or sets the marker's height,
 * the end of the pull and the box around them. Draw relies on those values. Both pointers are
 * borrowed, so their objects must live as long as they are followed.
 */
#include "TorpedoWarning.h"

#include <algorithm>
#include <cmath>

#include "BaseEngine.h"
#include "Flare.h"
#include "GameConfig.h"
#include "Torpedo.h"

namespace {
constexpr int markerLeft = 4;
constexpr int markerLength = 26;
constexpr int markerHalf = 11;
constexpr Uint32 threatColour = 0xFF3B2F;
constexpr Uint32 pulseColour = 0xFFD0C8;
constexpr Uint32 decoyColour = 0xFFB02E;
constexpr int dots = 7;
} // namespace

void TorpedoWarning::update(int elapsed) {
    // Stops at pulseMs, which keeps the beat in draw from falling below 0; a negative step counts
    // as none.
    sincePulse = std::min(sincePulse + std::max(elapsed, 0), pulseMs);
    const Torpedo* torpedo = followed;
    const bool outOfView =
        torpedo && torpedo->visible && torpedo->x + Torpedo::image.width() <= 0.0;
    if (!outOfView) {
        pulled = false;
        hideBox();
        return;
    }
    const int top = config::panel::statusBarHeight + markerHalf + 2;
    markY = std::clamp(static_cast<int>(torpedo->y + Torpedo::image.height() / 2.0), top,
                       engine->getHeight() - markerHalf - 2);
    pulled = decoy && decoy->visible && torpedo->target == decoy;
    // The margins hold the marker at its largest: grown by 4, its tip is at 34 and the box ends at
    // 38.
    int left = 0, topY = markY - markerHalf - 4, right = markerLeft + markerLength + 8,
        bottom = markY + markerHalf + 4;
    if (pulled) {
        pullX = static_cast<int>(decoy->x) + config::flare::frameWidth / 2;
        pullY = static_cast<int>(decoy->y) + config::flare::frameWidth / 2;
        left = std::min(left, pullX - 3);
        right = std::max(right, pullX + 3);
        topY = std::min(topY, pullY - 3);
        bottom = std::max(bottom, pullY + 3);
    }
    placeBox(left, topY, right - left, bottom - topY);
}

void TorpedoWarning::draw() {
    if (!hasBox())
        return;
    // Bigger and brighter for a moment at each ping.
    const double beat = 1.0 - static_cast<double>(sincePulse) / pulseMs;
    // 50 ms after a ping the beat is 0.75, so the marker grows by 3 pixels unless kept still.
    const int grow = motionless ? 0 : static_cast<int>(std::lround(4 * beat));
    const Uint32 colour = pulled ? decoyColour : (beat > 0.5 ? pulseColour : threatColour);
    const double tip = markerLeft + markerLength + grow;
    const double half = markerHalf - 3 + grow;
    engine->fillTriangle(markerLeft, markY - half, markerLeft, markY + half, tip, markY, colour);
    engine->fillRectangle(0, markY - 2, markerLeft, markY + 2, colour);
    if (pulled) {
        // The pull: dots from the marker toward the flare.
        for (int i = 1; i <= dots; ++i) {
            // Steps of one eighth, from 1/8 to 7/8, put no dot on either end.
            const double t = static_cast<double>(i) / (dots + 1);
            const int x = static_cast<int>(tip + (pullX - tip) * t);
            const int y = static_cast<int>(markY + (pullY - markY) * t);
            engine->fillRectangle(x - 2, y - 2, x + 2, y + 2, decoyColour);
        }
    }
}
