#include "HelpDialogBox.h"
#include <string>

#include "GameConfig.h"
#include "KeyLabel.h"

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
    static const std::string flare = "- Press " + KeyLabel::of(config::keys::flare) +
                                     " to release a flare, only one can be active at any time";
    static const std::string pause =
        "- Press " + KeyLabel::of(config::keys::play) + " to pause the game";
    const Line lines[] = {
        {30, 100, "Controls:"},
        {70, 122, "- Press and hold the UP, DOWN, LEFT and RIGHT arrow keys to control"},
        {80, 144, "the submarine position."},
        {70, 166, flare.c_str()},
        {70, 188, pause.c_str()},
        {30, 232, "Gameplay:"},
        {70, 254, "- Collect as many coins as possible while avoiding moored mines,"},
        {80, 276, "torpedoes and rising mines."},
        {70, 298, "- Torpedoes are heat-seeking and can be diverted by releasing flares"},
        {70, 320, "- Hitting any part of the terrain will result in a crash"},
    };

    drawLabel(centredX("HELP", fontSize::title), y + 20, "HELP", fontSize::title);
    for (const Line& line : lines)
        drawLabel(x + line.dx, y + line.dy, line.text, fontSize::body);
    static const std::string back =
        "Press '" + KeyLabel::of(config::keys::help) + "' to return to the menu";
    drawLabel(centredX(back.c_str(), fontSize::label), y + h - 50, back.c_str(), fontSize::label);
}
