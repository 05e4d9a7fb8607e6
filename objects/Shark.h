#pragma once
#include "DisplayableObject.h"
#include "Image.h"

// Background life: swims left and re-enters from the right at a new depth.
class Shark : public DisplayableObject {
  public:
    Shark(BaseEngine* engine, int x);
    ~Shark() override;
    void draw() override;
    void update(int elapsed) override;

    static bool loadImages();

    int respawnX;
    double x;
    double y;

    static Image image;
};
