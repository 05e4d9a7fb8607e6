#pragma once
#include <vector>

#include "DrawnRecord.h"
#include "GameObject.h"
#include "Image.h"

// A moored mine: body, seven blinking lights, a chain to the bottom of the
// window, and an explosion when a torpedo detonates it.
class NavalMine : public GameObject {
  public:
    NavalMine(BaseEngine* engine, int x, int y);
    void draw() override;
    void update(int elapsed) override;
    // Its refreshed area reaches the window's right edge (the explosion
    // strip's width); what it draws is far less: the blits a dry run of
    // draw would make, against those of its last draw.
    bool reportChanges(ChangedRegion& region) override;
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

  private:
    // One picture put on the screen: which, from where, to where.
    struct Blit {
        const Image* image;
        int srcX, srcY, x, y, w, h;
        bool operator==(const Blit&) const = default;
    };
    void put(Image& image, int srcX, int srcY, int x, int y, int w, int h);
    static SDL_Rect boxOf(const std::vector<Blit>& blits);
    // The blits drawn, to tell whether the mine changed.
    DrawnRecord<Blit> blits;
};
