#pragma once
#include "GameObject.h"
#include "Image.h"

// What coins and fuel cans share: one still picture that drifts with the
// near sea floor, collected or not.
class PickupItem : public GameObject {
  public:
    void draw() override;
    void update(int elapsed) override;
    SDL_Surface* getImageSurface() const override;

  protected:
    // The class picture is loaded from the named file by the first item.
    PickupItem(BaseEngine* engine, ObjectKind itemKind, int x, int y, Image& picture,
               const char* file);

  private:
    Image& picture;
};
