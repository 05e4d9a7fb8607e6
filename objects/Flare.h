#pragma once
#include "GameConfig.h"
#include "GameObject.h"
#include "Image.h"

// The player's decoy: sinks, drifts, burns for 3 s and burns out.
class Flare : public GameObject {
  public:
    Flare(BaseEngine* engine, int x, int y);
    void draw() override;
    void update(int elapsed) override;
    SDL_Surface* getImageSurface() const override;

    void burn(int elapsed);
    void reset();
    // Lights at (x, y) and sinks; false while one already burns.
    bool release(int x, int y);
    // Has reached the sea floor: drifts on without sinking.
    void settle();

    static bool loadImages();

    bool sinking = false;
    double speed = config::speed::flareRest;
    int frameX = 0;
    int burnTime = 0;

    static Image image;
};
