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
    // Collected while present: its effect, then it is gone.
    bool touchedBySubmarine(IRunEffects& run) override;
    // Destroyed while present, giving nothing; the torpedo goes on.
    bool touchedByTorpedo(Torpedo& torpedo, IRunEffects& run) override;

  protected:
    // The class picture is loaded from the named file by the first item.
    PickupItem(BaseEngine* engine, ObjectKind itemKind, int x, int y, Image& picture,
               const char* file);

    // What collecting it gives the run.
    virtual void collect(IRunEffects& run) = 0;

  private:
    Image& picture;
};
