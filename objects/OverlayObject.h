#pragma once
#include <SDL.h>

#include <string>

#include "DisplayableObject.h"

// Base of the game's additions drawn over the scene: a box that may change
// size or vanish from pass to pass, and white or coloured labels. Its
// refreshed area always covers the box it last drew, so nothing stale stays.
class OverlayObject : public DisplayableObject {
  public:
    explicit OverlayObject(BaseEngine* engine);
    void erase() override;

  protected:
    // The box drawn from this pass on; an empty one draws nothing.
    void placeBox(int x, int y, int w, int h);
    void hideBox() { placeBox(0, 0, 0, 0); }
    bool hasBox() const { return drawWidth > 0 && drawHeight > 0; }

    // Text in the game font at a point size.
    void drawLabel(int x, int y, const std::string& text, int pointSize, Uint32 colour);
    int textWidth(const std::string& text, int pointSize);
    int textHeight(int pointSize);

  private:
    SDL_Rect last{0, 0, 0, 0};
};
