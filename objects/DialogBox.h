#pragma once
#include <string>
#include <vector>

#include "DisplayableObject.h"
#include "DrawnRecord.h"
#include "IPanelText.h"

// A translucent panel centred in the window, rendered once.
class DialogBox : public DisplayableObject {
  public:
    DialogBox(BaseEngine* engine, int width, int height, Uint32 colour);
    ~DialogBox() override;
    DialogBox(const DialogBox&) = delete;
    DialogBox& operator=(const DialogBox&) = delete;
    void draw() override;
    void update(int elapsed) override;
    // Its picture is the panel and its labels: it changed when the labels
    // a dry run of draw would put on it differ from those it last drew.
    bool reportChanges(ChangedRegion& region) override;

    SDL_Surface* panel = nullptr;
    // Where its texts are measured and its keys named; none (a plain
    // engine): no width, the default keys.
    void takeTextFrom(IPanelText* source) { text = source; }

    // Words for a touch screen ("Tap to play") in place of keys (an
    // addition of the page's, on a touch device only).
    void speakTouch(bool on) { touchWords = on; }
    bool speaksTouch() const { return touchWords; }

  protected:
    bool touchWords = false;

    // Text helpers for the panels: white, game font, at the given size.
    void drawLabel(int x, int y, const char* text, int pointSize);
    int textWidth(const char* text, int pointSize);
    int centredX(const char* text, int pointSize);
    int rightX(const char* text, int pointSize);
    std::string keyLabel(Action action) const;

  private:
    struct Label {
        int x, y, pointSize;
        std::string text;
        bool operator==(const Label&) const = default;
    };
    // The labels drawn, to tell whether the panel changed.
    DrawnRecord<Label> labels;
    IPanelText* text = nullptr;
};
