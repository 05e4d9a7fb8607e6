#pragma once
#include "DisplayableObject.h"
#include "Image.h"

// The sea surface: a 202-pixel wave tile repeated across rows 100 to 119.
class Waves : public DisplayableObject {
  public:
    Waves(BaseEngine* engine, double speed);
    ~Waves() override;
    void draw() override;
    void erase() override;
    void getUpdateRect(SDL_Rect* out) const override;
    void update(int elapsed) override;

    static bool loadImages();

    double offset = 0.0;
    double speed;

    static Image image;
};
