#pragma once
#include "GameObject.h"
#include "Image.h"

class Coin : public GameObject {
  public:
    Coin(BaseEngine* engine, int x, int y);
    void draw() override;
    void update(int elapsed) override;
    SDL_Surface* getImageSurface() override;

    static bool loadImages();
    static Image image;
};
