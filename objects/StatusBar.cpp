#include "StatusBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "BaseEngine.h"
#include "ChangedRegion.h"
#include "GameConfig.h"
#include "IFuelGauge.h"

namespace {
const Uint32 textColour = 0xEEEEEE;
const Uint32 lineColour = 0x292929;
const Uint32 bandColour = 0x2D4452;
} // namespace

namespace {
// Used when no run is given, so draw() can read through run without a null test; a run that is
// given must outlive the bar.
const RunModel noRun;
} // namespace

StatusBar::StatusBar(BaseEngine* engine, const RunModel* run)
    // A plain engine gets a bar that draws but finds no submarine.
    : DisplayableObject(engine), run(run ? run : &noRun) {}

StatusBar::~StatusBar() = default;

std::string StatusBar::formatTime(double seconds) {
    char text[64];
    // For 125.7 seconds this passes 2 and 5; both are doubles, so the format must use
    // floating-point conversions.
    std::snprintf(text, sizeof text, config::run::timeFormat, std::floor(seconds / 60),
                  std::fmod(std::floor(seconds), 60));
    return text;
}

void StatusBar::observeSubmarine(IFuelGauge* submarine) {
    gauge = submarine;
    if (gauge)
        gauge->attach(this);
}

// The fuel is the watched submarine's, whoever notifies.
void StatusBar::onNotify(IObservable* /*subject*/) {
    if (gauge)
        showFuel(gauge->fuelLevel());
}

void StatusBar::getUpdateRect(SDL_Rect* out) const {
    out->x = 0;
    out->y = 0;
    out->w = static_cast<Uint16>(engine->getWidth());
    out->h = static_cast<Uint16>(barHeight);
}

void StatusBar::paintBackground() {
    SDL_Surface* background = engine->getBackground();
    if (!background)
        return;
    const int w = engine->getWidth();

    SDL_Surface* band = SDL_CreateRGBSurface(SDL_SWSURFACE, w, barHeight,
                                             background->format->BitsPerPixel, 0, 0, 0, 0);
    if (band) {
        SDL_FillRect(band, nullptr, bandColour);
        SDL_SetAlpha(band, SDL_SRCALPHA, static_cast<Uint8>(backgroundAlpha));
        SDL_Rect at;
        getUpdateRect(&at);
        SDL_BlitSurface(band, nullptr, background, &at);
        SDL_FreeSurface(band);
    }

    engine->drawLine(0, barHeight, w, barHeight, lineColour, background);
    engine->drawLine(w - 147, 9, w - 9, 9, lineColour, background);
    engine->drawLine(w - 147, 30, w - 9, 30, lineColour, background);
    engine->drawLine(w - 147, 9, w - 147, 30, lineColour, background);
    engine->drawLine(w - 9, 9, w - 9, 30, lineColour, background);

    engine->drawText(900, 5, "Fuel: ", textColour, nullptr, background);
}

StatusBar::Look StatusBar::lookNow() const {
    Look look;
    char text[64];
    std::snprintf(text, sizeof text, "Distance: %.0fm", run->distance);
    look.texts[0] = text;
    std::snprintf(text, sizeof text, "Points: %d", run->points);
    look.texts[1] = text;
    std::snprintf(text, sizeof text, "Highscore: %d", run->highscore);
    look.texts[2] = text;
    look.texts[3] = formatTime(run->playTime);
    look.soundOff = soundOffMark;
    if (fuel > 2) {
        // The gauge empties leftward and reddens as the tank drains.
        const double used = config::submarine::fullTank - fuel;
        look.gaugeFilled = true;
        look.gaugeRight = static_cast<int>(engine->getWidth() - (std::fabs(used) * 1.38 + 10));
        const Uint32 red = static_cast<Uint32>(std::fabs(std::floor(used) * 2.5));
        look.gaugeColour = red * 65536 + 0xC846;
    }
    return look;
}

std::array<std::string, 4> StatusBar::texts() const {
    const Look look = lookNow();
    return {look.texts[0], look.texts[1], look.texts[2], look.texts[3]};
}

namespace {
// Where each text is drawn, over a freshly restored piece of background.
constexpr int textX[4] = {10, 200, 350, 526};
constexpr int textW[4] = {170, 200, 200, 150};
// The speaker mark's box, left of the gauge's label, clear of the time.
constexpr int markFromRight = 252;
constexpr int markY = 8;
constexpr int markW = 32;
constexpr int markH = 26;
} // namespace

bool StatusBar::reportChanges(ChangedRegion& region) {
    nowKnown = false;
    if (!drawnKnown)
        return false;
    shownNow = lookNow();
    nowKnown = true;
    // A text drawn over its neighbour's piece is wiped there by the
    // neighbour's restore, so each changed piece is all that changes.
    for (int i = 0; i < 4; ++i)
        if (shownNow.texts[i] != drawnLook.texts[i])
            region.add(textX[i], 5, textW[i], 35);
    if (shownNow.gaugeFilled != drawnLook.gaugeFilled ||
        shownNow.gaugeRight != drawnLook.gaugeRight ||
        shownNow.gaugeColour != drawnLook.gaugeColour)
        region.add(engine->getWidth() - 147, 10, 138, 20);
    if (shownNow.soundOff != drawnLook.soundOff)
        region.add(engine->getWidth() - markFromRight, markY, markW, markH);
    return true;
}

void StatusBar::draw() {
    const int w = engine->getWidth();
    const Look look = nowKnown ? shownNow : lookNow();
    nowKnown = false;
    SDL_Surface* screen = engine->getScreen();
    // The band everything below is drawn in.
    const SDL_Rect band{0, 0, static_cast<Uint16>(w), 40};
    const bool clipped = !engine->changedRegion().whole();
    // The mark's box is drawn and refreshed only while it shows or goes.
    const bool markArea = look.soundOff || (drawnKnown && drawnLook.soundOff);

    engine->drawInChangedParts(band, [&] {
        // Each text goes over a freshly restored piece of background.
        for (int i = 0; i < 4; ++i) {
            engine->copyBackgroundRect(textX[i], 5, textW[i], 35);
            engine->drawText(textX[i], 5, look.texts[i].c_str(), textColour);
        }
        const int mx = w - markFromRight;
        if (markArea)
            engine->copyBackgroundRect(mx, markY, markW, markH);
        if (look.soundOff) {
            // A speaker, its cone, and a cross where its sound would be.
            engine->fillRectangle(mx + 3, markY + 9, mx + 7, markY + 16, textColour, screen);
            engine->fillTriangle(mx + 7, markY + 9, mx + 14, markY + 3, mx + 14, markY + 22,
                                 textColour, screen);
            engine->fillTriangle(mx + 7, markY + 9, mx + 14, markY + 22, mx + 7, markY + 16,
                                 textColour, screen);
            engine->drawLine(mx + 18, markY + 7, mx + 27, markY + 18, textColour, screen);
            engine->drawLine(mx + 27, markY + 7, mx + 18, markY + 18, textColour, screen);
        }
        engine->copyBackgroundRect(w - 147, 10, 138, 20);
        if (look.gaugeFilled) {
            int x1 = w - 146, y1 = 10, x2 = look.gaugeRight, y2 = 29;
            if (clipped) {
                // The fill keeps to the changed part, as the blits do.
                const SDL_Rect& c = screen->clip_rect;
                if (x1 > x2)
                    std::swap(x1, x2);
                x1 = std::max<int>(x1, c.x);
                y1 = std::max<int>(y1, c.y);
                x2 = std::min(x2, c.x + c.w - 1);
                y2 = std::min(y2, c.y + c.h - 1);
                if (x1 > x2 || y1 > y2)
                    return;
            }
            engine->fillRectangle(x1, y1, x2, y2, look.gaugeColour, screen);
        }
    });
    drawnLook = look;
    drawnKnown = true;

    // Each text refreshes only its own rectangle.
    for (int i = 0; i < 4; ++i) {
        SDL_Rect* r = engine->nextUpdateRect();
        r->x = static_cast<Sint16>(textX[i]);
        r->y = 5;
        r->w = static_cast<Uint16>(textW[i]);
        r->h = 35;
    }
    if (markArea) {
        SDL_Rect* mark = engine->nextUpdateRect();
        mark->x = static_cast<Sint16>(w - markFromRight);
        mark->y = markY;
        mark->w = markW;
        mark->h = markH;
    }
    SDL_Rect* r = engine->nextUpdateRect();
    r->x = static_cast<Sint16>(w - 147);
    r->y = 10;
    r->w = 138;
    r->h = 20;
}
