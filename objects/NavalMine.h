#pragma once
#include "GameObject.h"
#include "Image.h"

// A moored mine: body, seven blinking lights, a chain to the bottom of the
// window, and an explosion when a torpedo detonates it.
class NavalMine : public GameObject {
  public:
    NavalMine(BaseEngine* engine, int x, int y);
    void draw() override;
    void update(int elapsed) override;
    SDL_Surface* getImageSurface() const override;
    int getX() const override;
    int getY() const override;
    // A present mine sinks the submarine, also while it explodes.
    bool touchedBySubmarine(IRunEffects& run) override;
    // The torpedo detonates it and is spent.
    bool touchedByTorpedo(Torpedo& torpedo, IRunEffects& run) override;

    static bool loadImages();

    bool exploding = false;
    bool detonated = false;
    double chainTop;
    int lightsFrameX = 0;
    int lightsTime = 0;
    int explosionFrameX = 0;
    int explosionTime = 0;

    static Image mineImage;
    static Image chainImage;
    static Image lightsImage;
    static Image explosionImage;

  protected:
    // The steps shared by both kinds of mine: the drift first, the rest
    // after any rise.
    void drift(int elapsed);
    void finishStep(int elapsed);
    void advanceLights(int elapsed);
    void advanceExplosion(int elapsed);
    void sinkChain(int elapsed);
};
