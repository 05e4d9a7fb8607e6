#pragma once
#include <string>

#include "OverlayObject.h"
#include "SurfaceDeleter.h"

// A prompt of a few words in the playfield, on a translucent band near the
// top, for a new player; nothing while there is no text.
class PromptBanner : public OverlayObject {
  public:
    explicit PromptBanner(BaseEngine* engine) : OverlayObject(engine) {}

    void show(const std::string& text) { shown = text; }
    void hide() { shown.clear(); }
    const std::string& text() const { return shown; }

    void update(int elapsed) override;
    void draw() override;

    static constexpr int top = 52;

  private:
    std::string shown;
    std::string backed;
    SurfacePtr backing;
};
