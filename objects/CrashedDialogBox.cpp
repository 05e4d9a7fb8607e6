/*
 * Draws the game-over panel: the box, then the title, the run's figures and the restart and menu
 * hints. The run and the title are held as bare pointers and read again at each draw, so both must
 * outlive their time on the panel.
 */
#include "CrashedDialogBox.h"

#include <cstdio>

#include <string>

#include "ActionTable.h"
#include "GameConfig.h"
#include "StatusBar.h"

namespace fontSize = config::fontSize;

void CrashedDialogBox::draw() {
    DialogBox::draw();
    const int x = currentScreenX;
    const int y = currentScreenY;
    const int h = drawHeight;

    if (title)
        drawLabel(centredX(title, fontSize::title), y + 20, title, fontSize::title);

    // Before a run is given, the title and hints still show, without figures.
    if (run) {
        char text[64];
        drawLabel(x + 200, y + 100, "Distance:", fontSize::label);
        // Rounded to whole metres: 123.6 shows as 124m.
        std::snprintf(text, sizeof text, "%.0fm", run->distance);
        drawLabel(x + 300, y + 100, text, fontSize::label);
        drawLabel(x + 200, y + 130, "Points:", fontSize::label);
        std::snprintf(text, sizeof text, "%d", run->points);
        drawLabel(x + 300, y + 130, text, fontSize::label);
        drawLabel(x + 200, y + 160, "Time:", fontSize::label);
        drawLabel(x + 300, y + 160, StatusBar::formatTime(run->playTime).c_str(), fontSize::label);
    }

    const std::string restart =
        touchWords ? "Tap Restart" : keyLabel(Action::Restart) + " = Restart";
    const std::string menu = touchWords ? "Tap Menu" : keyLabel(Action::Menu) + " = Menu";
    drawLabel(x + 30, y + h - 50, restart.c_str(), fontSize::label);
    drawLabel(rightX(menu.c_str(), fontSize::label), y + h - 50, menu.c_str(), fontSize::label);
}
