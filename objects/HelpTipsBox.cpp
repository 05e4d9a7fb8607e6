/*
 * Draws three fixed tips, left-aligned, over the panel that DialogBox::draw paints, in a box set
 * at the height its creator gives.
 */
#include "HelpTipsBox.h"

#include "GameConfig.h"

const char* const HelpTipsBox::lines[3] = {
    "- The torpedo comes from behind: a red marker at the left edge shows its depth",
    "- Fuel burns all the time: watch the gauge, top right, and take fuel cans",
    "- Sharks are harmless: they only swim by",
};

HelpTipsBox::HelpTipsBox(BaseEngine* engine, int width, int height, Uint32 colour, int top)
    : DialogBox(engine, width, height, colour) {
    // Current and previous position start equal, and the refreshed rectangle has to follow the box
    // to the same top.
    currentScreenY = previousScreenY = top;
    updateRect.y = top;
}

void HelpTipsBox::draw() {
    DialogBox::draw();
    const int x = currentScreenX;
    const int y = currentScreenY;
    for (int i = 0; i < 3; ++i)
        drawLabel(x + 30, y + 20 + 24 * i, lines[i], config::fontSize::body);
}
