#pragma once
#include "GameObject.h"
#include "Image.h"

class Fuel : public GameObject {
  public:
    Fuel(BaseEngine* engine, int x, int y);
    void draw() override;
    void update(int elapsed) override;
    SDL_Surface* getImageSurface() override;

    static bool loadImages();
    static Image image;
};
