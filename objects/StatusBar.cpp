#include "StatusBar.h"

#include <cmath>
#include <cstdio>

#include "BaseEngine.h"
#include "GameConfig.h"
#include "IFuelGauge.h"

namespace {
const Uint32 textColour = 0xEEEEEE;
const Uint32 lineColour = 0x292929;
const Uint32 bandColour = 0x2D4452;
} // namespace

namespace {
const RunModel noRun;
} // namespace

StatusBar::StatusBar(BaseEngine* engine, const RunModel* run)
    // A plain engine gets a bar that draws but finds no submarine.
    : DisplayableObject(engine), run(run ? run : &noRun) {}

StatusBar::~StatusBar() = default;

std::string StatusBar::formatTime(double seconds) {
    char text[64];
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

void StatusBar::draw() {
    const int w = engine->getWidth();
    char text[64];

    // Each text goes over a freshly restored piece of background and
    // refreshes only its own rectangle.
    auto show = [&](int x, int rectWidth) {
        engine->copyBackgroundRect(x, 5, rectWidth, 35);
        engine->drawText(x, 5, text, textColour);
        SDL_Rect* r = engine->nextUpdateRect();
        r->x = static_cast<Sint16>(x);
        r->y = 5;
        r->w = static_cast<Uint16>(rectWidth);
        r->h = 35;
    };

    std::snprintf(text, sizeof text, "Distance: %.0fm", run->distance);
    show(10, 170);
    std::snprintf(text, sizeof text, "Points: %d", run->points);
    show(200, 200);
    std::snprintf(text, sizeof text, "Highscore: %d", run->highscore);
    show(350, 200);
    std::snprintf(text, sizeof text, "%s", formatTime(run->playTime).c_str());
    show(526, 150);

    engine->copyBackgroundRect(w - 147, 10, 138, 20);
    if (fuel > 2) {
        // The gauge empties leftward and reddens as the tank drains.
        const double used = config::submarine::fullTank - fuel;
        const int x2 = static_cast<int>(w - (std::fabs(used) * 1.38 + 10));
        const Uint32 red = static_cast<Uint32>(std::fabs(std::floor(used) * 2.5));
        engine->fillRectangle(w - 146, 10, x2, 29, red * 65536 + 0xC846, engine->getScreen());
    }
    SDL_Rect* r = engine->nextUpdateRect();
    r->x = static_cast<Sint16>(w - 147);
    r->y = 10;
    r->w = 138;
    r->h = 20;
}
