#pragma once
#include <string>
#include <vector>

#include "OverlayObject.h"

// Lines of text over one of the panels, listed right after it: what the
// additions say on the pause and game-over panels. The panel's rectangle
// places them.
class PanelLines : public OverlayObject {
  public:
    enum class Align { Left, Centre, Right };
    struct Line {
        int dy;
        std::string text;
        int pointSize;
        Align align = Align::Centre;
        Uint32 colour = 0xFFFFFF;
        // From the panel's left edge (Left) or right edge (Right).
        int inset = 30;
    };

    // Over the panel whose rectangle this is.
    PanelLines(BaseEngine* engine, SDL_Rect panel) : OverlayObject(engine), panel(panel) {}

    void setLines(std::vector<Line> lines) { shown = std::move(lines); }
    const std::vector<Line>& lines() const { return shown; }
    // The text of every line, one a line (for tests and the screen reader).
    std::string joined() const;

    void update(int elapsed) override;
    void draw() override;

  private:
    SDL_Rect panel;
    std::vector<Line> shown;
};
