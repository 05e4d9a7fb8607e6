#pragma once
#include <memory>

#include "GameObject.h"
#include "IFuelGauge.h"
#include "Image.h"

class Flare;

// The player's vessel: steered with inertia by the arrow keys, burns fuel,
// carries one flare.
class Submarine : public GameObject, public IFuelGauge {
  public:
    Submarine(BaseEngine* engine, int x, int y);
    ~Submarine() override;
    void draw() override;
    void update(int elapsed) override;
    SDL_Surface* getImageSurface() override;
    double fuelLevel() const override;

    void steer(int elapsed);
    void setPosition(int x, int y);

    static bool loadImages();

    // Made and released with the submarine; the game reads it through flare.
    std::unique_ptr<Flare> ownedFlare;
    Flare* flare;
    double fuel = 100.0;
    double velocityX = 0.0;
    double velocityY = 0.0;
    double maxSpeedX = 70.0;
    double maxSpeedY = 50.0;
    double acceleration = 140.0;
    bool frozen = true;

    static Image image;
};
