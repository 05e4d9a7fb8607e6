#pragma once
#include <memory>

#include "GameConfig.h"
#include "GameObject.h"
#include "IFuelGauge.h"
#include "ISteering.h"
#include "Image.h"

class Flare;

// The player's vessel: steered with inertia by the player's controls, burns
// fuel, carries one flare.
class Submarine : public GameObject, public IFuelGauge {
  public:
    Submarine(BaseEngine* engine, int x, int y);
    ~Submarine() override;
    void draw() override;
    void update(int elapsed) override;
    SDL_Surface* getImageSurface() const override;
    double fuelLevel() const override;

    void steer(int elapsed);
    void setPosition(int x, int y);
    // A full tank; the gauge hears of it at once.
    void refuel();
    // Comes to rest where it is.
    void stop();
    // A frozen submarine neither moves nor burns fuel.
    void freeze();
    void thaw();
    // What it steers by from now on; none steers nowhere.
    void steerBy(const ISteering* steering) { controls = steering; }

    static bool loadImages();

    // Made and released with the submarine; the game reads it through flare.
    std::unique_ptr<Flare> ownedFlare;
    Flare* flare;
    double fuel = config::submarine::fullTank;
    double velocityX = 0.0;
    double velocityY = 0.0;
    double maxSpeedX = config::speed::submarineMaxX;
    double maxSpeedY = config::speed::submarineMaxY;
    double acceleration = config::speed::submarineAcceleration;
    bool frozen = true;
    // What it steers by; none steers nowhere.
    const ISteering* controls = nullptr;

    static Image image;
};
