#include "MainDialogBox.h"
#include "GameConfig.h"

namespace fontSize = config::fontSize;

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

    drawLabel(centredX("FATHOMDRIFT", fontSize::title), y + 20, "FATHOMDRIFT", fontSize::title);
    for (int i = 0; i < 4; ++i)
        drawLabel(centredX(lines[i], fontSize::body), y + lineY[i], lines[i], fontSize::body);
    drawLabel(x + 30, y + h - 50, "P = Play", fontSize::label);
    drawLabel(rightX("H = Help", fontSize::label), y + h - 50, "H = Help", fontSize::label);
}
