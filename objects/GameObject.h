#pragma once
#include "DisplayableObject.h"
#include "ObjectKind.h"

class IRunEffects;
class Torpedo;

// Base of the moving game items: a kind, an exact position and the class
// picture used for pixel-exact collisions.
class GameObject : public DisplayableObject {
  public:
    explicit GameObject(BaseEngine* engine) : DisplayableObject(engine) {}
    virtual SDL_Surface* getImageSurface() const = 0;
    virtual int getX() const;
    virtual int getY() const;
    // The middle of the drawn area on screen, where a torpedo aims.
    int centreX() const;
    int centreY() const;
    // What touching this item does; true when the submarine crashes on it.
    virtual bool touchedBySubmarine(IRunEffects& run);
    // The torpedo ran into this item while both were present; true when the
    // torpedo is spent on it.
    virtual bool touchedByTorpedo(Torpedo& torpedo, IRunEffects& run);

    ObjectKind kind{};
    double x = 0.0;
    double y = 0.0;

  protected:
    // The construction every item shares: kind, both screen positions and
    // the exact position at (startX, startY), no draw offset.
    void placeAt(ObjectKind itemKind, int startX, int startY);
    // Drifts left with the near sea floor and marks the area.
    void driftLeft(int elapsed);
    // The drift alone: moves x and the screen column, nothing else.
    void moveWithFloor(int elapsed);
};

bool boundsOverlap(const DisplayableObject& a, const DisplayableObject& b);
bool pixelsCollide(int step, const SDL_Surface* surfaceA, const SDL_Surface* surfaceB, int ax,
                   int ay, int bx, int by);
bool pixelsCollide(int step, const SDL_Surface* surfaceA, const SDL_Surface* surfaceB, int ax,
                   int ay, int widthA, int bx, int by, int widthB);
