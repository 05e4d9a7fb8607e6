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
    // Its band changed when the tiles stand elsewhere than at its last draw.
    bool reportChanges(ChangedRegion& region) override;

    // Scrolls at the speed it was made with, or stands still.
    void scroll(bool moving);

    static bool loadImages();

    double offset = 0.0;
    double speed;
    const double cruiseSpeed;

    static Image image;

  private:
    // The tiles' shift at the last draw, once there was one.
    int drawnShift = 0;
    bool drawnKnown = false;
};
