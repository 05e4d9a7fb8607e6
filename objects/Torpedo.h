#pragma once
#include "GameObject.h"
#include "Image.h"

// Runs right at a constant speed and steers toward its target's centre line.
class Torpedo : public GameObject {
  public:
    Torpedo(BaseEngine* engine, GameObject* target);
    void draw() override;
    void update(int elapsed) override;
    SDL_Surface* getImageSurface() const override;

    // Steers toward a new target from now on.
    void divert(GameObject* newTarget);
    // Spent on something it hit: gone from the run.
    void spend();

    static bool loadImages();

    GameObject* target;
    bool targetPassed = false;

    static Image image;
};
