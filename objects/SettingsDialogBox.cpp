/*
 * Paints the settings panel over the base dialog's own drawing: the title, one row per line with a
 * marker at the selected one, then the message and the hint.
 */
#include "SettingsDialogBox.h"

#include "GameConfig.h"

namespace fontSize = config::fontSize;

void SettingsDialogBox::draw() {
    DialogBox::draw();
    const int x = currentScreenX;
    const int y = currentScreenY;
    const int h = drawHeight;
    drawLabel(centredX("SETTINGS", fontSize::title), y + 20, "SETTINGS", fontSize::title);
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        // Rows are 24 pixels apart, so the third (i = 2) sits at y + 138.
        const int lineY = y + 90 + i * 24;
        if (i == selected)
            drawLabel(x + 40, lineY, ">", fontSize::body);
        drawLabel(x + 70, lineY, lines[i].title.c_str(), fontSize::body);
        drawLabel(x + 400, lineY, lines[i].value.c_str(), fontSize::body);
    }
    if (!message.empty())
        drawLabel(centredX(message.c_str(), fontSize::label), y + h - 80, message.c_str(),
                  fontSize::label);
    drawLabel(centredX(hintText.c_str(), fontSize::label), y + h - 50, hintText.c_str(),
              fontSize::label);
}
