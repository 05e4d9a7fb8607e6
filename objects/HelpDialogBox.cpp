#include "HelpDialogBox.h"
#include "GameConfig.h"

namespace fontSize = config::fontSize;

void HelpDialogBox::draw() {
    DialogBox::draw();
    const int x = currentScreenX;
    const int y = currentScreenY;
    const int h = drawHeight;

    struct Line {
        int dx, dy;
        const char* text;
    };
    const Line lines[] = {
        {30, 100, "Controls:"},
        {70, 122, "- Press and hold the UP, DOWN, LEFT and RIGHT arrow keys to control"},
        {80, 144, "the submarine position."},
        {70, 166, "- Press F to release a flare, only one can be active at any time"},
        {70, 188, "- Press P to pause the game"},
        {30, 232, "Gameplay:"},
        {70, 254, "- Collect as many coins as possible while avoiding moored mines,"},
        {80, 276, "torpedoes and rising mines."},
        {70, 298, "- Torpedoes are heat-seeking and can be diverted by releasing flares"},
        {70, 320, "- Hitting any part of the terrain will result in a crash"},
    };

    drawLabel(centredX("HELP", fontSize::title), y + 20, "HELP", fontSize::title);
    for (const Line& line : lines)
        drawLabel(x + line.dx, y + line.dy, line.text, fontSize::body);
    const char* back = "Press 'H' to return to the menu";
    drawLabel(centredX(back, fontSize::label), y + h - 50, back, fontSize::label);
}
