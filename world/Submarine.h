#pragma once
#include "GameConfig.h"
#include "GameObject.h"
#include "IObservable.h"
#include "Image.h"

class Flare;

// The player's vessel: steered with inertia by the arrow keys, burns fuel,
// carries one flare.
class Submarine : public GameObject, public IObservable {
  public:
    Submarine(BaseEngine* engine, int x, int y);
    ~Submarine() override;
    void draw() override;
    void update(int elapsed) override;
    SDL_Surface* getImageSurface() const override;

    void steer(int elapsed);
    void setPosition(int x, int y);

    static bool loadImages();

    Flare* flare; // made here, released by the game at program end
    double fuel = config::submarine::fullTank;
    double velocityX = 0.0;
    double velocityY = 0.0;
    double maxSpeedX = config::speed::submarineMaxX;
    double maxSpeedY = config::speed::submarineMaxY;
    double acceleration = config::speed::submarineAcceleration;
    bool frozen = true;

    static Image image;
};
