#include "CrashedDialogBox.h"

#include <cstdio>

#include "StatusBar.h"

void CrashedDialogBox::draw() {
    DialogBox::draw();
    const int x = currentScreenX;
    const int y = currentScreenY;
    const int h = drawHeight;

    if (title)
        drawLabel(centredX(title, 50), y + 20, title, 50);

    if (statusBar) {
        char text[64];
        drawLabel(x + 200, y + 100, "Distance:", 18);
        std::snprintf(text, sizeof text, "%.0fm", statusBar->distance);
        drawLabel(x + 300, y + 100, text, 18);
        drawLabel(x + 200, y + 130, "Points:", 18);
        std::snprintf(text, sizeof text, "%d", statusBar->points);
        drawLabel(x + 300, y + 130, text, 18);
        drawLabel(x + 200, y + 160, "Time:", 18);
        drawLabel(x + 300, y + 160, StatusBar::formatTime(statusBar->playTime).c_str(), 18);
    }

    drawLabel(x + 30, y + h - 50, "R = Restart", 18);
    drawLabel(rightX("M = Menu", 18), y + h - 50, "M = Menu", 18);
}
