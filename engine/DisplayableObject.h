#pragma once
#include <SDL.h>

class BaseEngine;
class ChangedRegion;

// Base of everything drawn from the engine's object list.
class DisplayableObject {
  public:
    explicit DisplayableObject(BaseEngine* engine);
    virtual ~DisplayableObject();
    virtual void draw();
    virtual void erase();
    virtual void getUpdateRect(SDL_Rect* out) const;
    virtual void update(int time);
    // Called between the erase and the draw of a pass that may redraw only
    // what changed: adds to region every part of the screen where this
    // object's picture differs from the one it last drew, and says true.
    // False (the default): it may differ anywhere it was or is drawn. An
    // object that says true must draw only inside the engine's changed
    // parts (BaseEngine::drawInChangedParts).
    virtual bool reportChanges(ChangedRegion& region);

    // Spans the previous and current boxes, then makes the current position the previous one, so
    // calling it again without a move shrinks the area.
    void markRedrawArea();

    struct {
        int x, y, width, height;
    } updateRect;
    BaseEngine* engine;
    int currentScreenX = -1;
    int currentScreenY = -1;
    int previousScreenX = -1;
    int previousScreenY = -1;
    int drawOffsetX = 0;
    int drawOffsetY = 0;
    int drawWidth = 10;
    int drawHeight = 10;
    bool visible = false;
};
