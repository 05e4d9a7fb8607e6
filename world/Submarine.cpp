/*
 * Moves the player's submarine and burns its fuel. While it is not frozen, update steers, charges
 * fuel and tells the observers, in that order; steer turns the controls' lean into speed and speed
 * into position, then holds the position inside its limits. The position is kept with its
 * fractions in x and y, and currentScreenX and currentScreenY are whole-pixel copies. The picture
 * is static, shared between submarines and read by the ghost too.
 */
#include "Submarine.h"

#include <algorithm>
#include <cmath>

#include "BaseEngine.h"
#include "DataFolder.h"
#include "Flare.h"
#include "GameConfig.h"

Image Submarine::image;

namespace {
const char* const subFile = config::files::submarine;
using config::submarine::surfaceLimit;

// With no key held the speed moves toward zero by one step; it only settles at
// exactly zero once it is tiny.
void decay(double& velocity, double step) {
    if (velocity > 0)
        velocity -= step;
    else if (velocity < 0)
        velocity += step;
    if (std::fabs(velocity) < 0.01)
        velocity = 0.0;
}

// One axis leaned by lean (-1..1, 0 none). A stick leaned part of the way
// accelerates by that part of the acceleration, up to that part of the top
// speed, and slows down to it from above; a key is the full lean, where the
// limit only stops further acceleration.
void steerAxis(double& velocity, double lean, double maxSpeed, double step) {
    if (lean == 0.0) {
        decay(velocity, step);
        return;
    }
    // The limit carries the lean's sign: a top speed of 100 and a lean of -0.5 give -50, so for a
    // negative lean the comparison turns round.
    const double limit = maxSpeed * lean;
    if (lean > 0 ? velocity < limit : velocity > limit)
        velocity += step * lean;
    else if (std::fabs(lean) < 1.0)
        velocity = lean > 0 ? std::max(limit, velocity - step) : std::min(limit, velocity + step);
}
} // namespace

bool Submarine::loadImages() {
    return image.require(DataFolder::file(subFile).c_str());
}

Submarine::Submarine(BaseEngine* engine, int x, int y) : GameObject(engine) {
    placeAt(ObjectKind::Submarine, x, y);
    carried = std::make_unique<Flare>(engine, x, y);
    fuel = config::submarine::fullTank;
    velocityX = velocityY = 0.0;
    maxSpeedX = config::speed::submarineMaxX;
    maxSpeedY = config::speed::submarineMaxY;
    visible = true;
    acceleration = config::speed::submarineAcceleration;
    // Covers a submarine made before loadImages has run.
    if (!image.loaded)
        image.load(DataFolder::file(subFile).c_str());
    // draw shifts the picture by one pixel each way, so two extra leave a pixel's margin on both
    // sides.
    drawWidth = image.width() + 2;
    drawHeight = image.height() + 2;
}

Submarine::~Submarine() = default;

void Submarine::refuel() {
    fuel = config::submarine::fullTank;
    notifyObservers();
}

void Submarine::stop() {
    velocityX = 0.0;
    velocityY = 0.0;
}

void Submarine::freeze() {
    frozen = true;
}

void Submarine::thaw() {
    frozen = false;
}

void Submarine::update(int elapsed) {
    if (frozen)
        return;
    previousScreenX = currentScreenX;
    previousScreenY = currentScreenY;
    steer(elapsed);
    // The burn is per 100 ms: a 50 ms update takes half of burnPerTenth.
    fuel -= elapsed / 100.0 * config::submarine::burnPerTenth;
    notifyObservers();
    markRedrawArea();
}

void Submarine::steer(int elapsed) {
    double dt = elapsed / 1000.0;
    double step = acceleration * dt;

    const Steering lean = controls ? controls->steering() : Steering{};
    steerAxis(velocityX, lean.x, maxSpeedX, step);
    steerAxis(velocityY, lean.y, maxSpeedY, step);

    x += velocityX * dt;
    y += velocityY * dt;
    // Only the screen copies are cut to whole pixels. At 30 pixels a second a 16 ms update moves
    // 0.48 pixels, which would be lost each time if x were an integer.
    currentScreenX = static_cast<int>(x);
    currentScreenY = static_cast<int>(y);

    double bottomLimit = engine->getHeight() - image.height();
    double rightLimit = engine->getWidth() - image.width();
    // A limit stops only its own axis, so speed does not build up against an edge and the
    // submarine can still slide along it.
    if (y < surfaceLimit) {
        y = surfaceLimit;
        currentScreenY = static_cast<int>(y);
        velocityY = 0.0;
    }
    if (y > bottomLimit) {
        y = bottomLimit;
        currentScreenY = static_cast<int>(y);
        velocityY = 0.0;
    }
    if (x < 0) {
        x = 0;
        currentScreenX = 0;
        velocityX = 0.0;
    }
    if (x > rightLimit) {
        x = rightLimit;
        currentScreenX = static_cast<int>(x);
        velocityX = 0.0;
    }
}

// Speed is kept and no limit is applied here; the next steer goes on from this place and clamps
// it.
void Submarine::setPosition(int x, int y) {
    previousScreenX = currentScreenX;
    previousScreenY = currentScreenY;
    currentScreenX = x;
    currentScreenY = y;
    this->x = x;
    this->y = y;
    markRedrawArea();
}

void Submarine::draw() {
    if (!visible)
        return;
    image.blitTo(engine->getScreen(), 0, 0, static_cast<int>(x + 1.0), static_cast<int>(y + 1.0),
                 image.width(), image.height());
}

SDL_Surface* Submarine::getImageSurface() const {
    return image.surface;
}

double Submarine::fuelLevel() const {
    return fuel;
}
