#pragma once
#include "DisplayableObject.h"

// A translucent panel centred in the window, rendered once.
class DialogBox : public DisplayableObject {
  public:
    DialogBox(BaseEngine* engine, int width, int height, Uint32 colour);
    ~DialogBox() override;
    DialogBox(const DialogBox&) = delete;
    DialogBox& operator=(const DialogBox&) = delete;
    void draw() override;
    void update(int elapsed) override;

    SDL_Surface* panel = nullptr;

  protected:
    // Text helpers for the panels: white, game font, at the given size.
    void drawLabel(int x, int y, const char* text, int pointSize);
    int textWidth(const char* text, int pointSize);
    int centredX(const char* text, int pointSize);
    int rightX(const char* text, int pointSize);
};
