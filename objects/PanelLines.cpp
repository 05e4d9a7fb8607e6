/*
 * Lays lines of text over a panel's fixed rectangle; update claims that rectangle while there are
 * lines, and draw aligns each line inside it.
 */
#include "PanelLines.h"

void PanelLines::update(int /*elapsed*/) {
    // The panel's own rectangle: what lies under it is redrawn with it.
    if (shown.empty())
        hideBox();
    else
        placeBox(panel.x, panel.y, panel.w, panel.h);
}

std::string PanelLines::joined() const {
    std::string all;
    for (const Line& line : shown)
        all += line.text + "\n";
    return all;
}

void PanelLines::draw() {
    for (const Line& line : shown) {
        const int w = textWidth(line.text, line.pointSize);
        // In a panel 400 wide, a right-aligned line of 100 with inset 30 starts at 270; centring
        // ignores the inset.
        int x = panel.x + line.inset;
        if (line.align == Align::Centre)
            x = panel.x + (panel.w - w) / 2;
        else if (line.align == Align::Right)
            x = panel.x + panel.w - w - line.inset;
        drawLabel(x, panel.y + line.dy, line.text, line.pointSize, line.colour);
    }
}
