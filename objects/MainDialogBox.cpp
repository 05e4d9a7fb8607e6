#include "MainDialogBox.h"

void MainDialogBox::draw() {
    DialogBox::draw();
    const int x = currentScreenX;
    const int y = currentScreenY;
    const int h = drawHeight;

    const char* const lines[] = {
        "An underwater endurance-based submarine game built using",
        "C++20 and the SDL 1.2 graphics library",
        "Written and designed by the Fathomdrift developers",
        "Every picture drawn by the game's own generator",
    };
    const int lineY[] = {100, 122, 166, 188};

    drawLabel(centredX("FATHOMDRIFT", 50), y + 20, "FATHOMDRIFT", 50);
    for (int i = 0; i < 4; ++i)
        drawLabel(centredX(lines[i], 16), y + lineY[i], lines[i], 16);
    drawLabel(x + 30, y + h - 50, "P = Play", 18);
    drawLabel(rightX("H = Help", 18), y + h - 50, "H = Help", 18);
}
