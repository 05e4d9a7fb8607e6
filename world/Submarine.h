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

    // The flare it carries (made and released with it).
    Flare* flare() const { return carried.get(); }
    // Pixels per second forward, as the run's distance counts it: its top
    // speed plus its own lean.
    double forwardSpeed() const { return maxSpeedX + velocityX; }
    bool isFrozen() const { return frozen; }

    static bool loadImages();

    static Image image;

  private:
    friend class SubmarineProbe;

    std::unique_ptr<Flare> carried;
    double fuel = config::submarine::fullTank;
    double velocityX = 0.0;
    double velocityY = 0.0;
    double maxSpeedX = config::speed::submarineMaxX;
    double maxSpeedY = config::speed::submarineMaxY;
    double acceleration = config::speed::submarineAcceleration;
    bool frozen = true;
    // What it steers by; none steers nowhere.
    const ISteering* controls = nullptr;
};
