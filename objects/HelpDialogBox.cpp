/*
 * Draws the help panel, building its sentences from the current key labels so that rebound keys
 * show up in the text. The base class's dry run calls this same draw to compare labels, so text
 * has to go through drawLabel for a change to be noticed.
 */
#include "HelpDialogBox.h"
#include <string>

#include "ActionTable.h"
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
    auto label = [this](Action action) { return keyLabel(action); };
    const std::string flare = "- Press " + label(Action::Flare) +
                              " to release a flare, only one can be active at any time";
    const std::string pause = "- Press " + label(Action::Play) + " to pause the game";
    const std::string arrows[] = {label(Action::Up), label(Action::Down), label(Action::Left),
                                  label(Action::Right)};
    // The words "arrow keys" fit only while all four labels are the arrows' own; with Up on W the
    // line reads "W, DOWN, LEFT and RIGHT keys".
    const bool onArrows =
        arrows[0] == "UP" && arrows[1] == "DOWN" && arrows[2] == "LEFT" && arrows[3] == "RIGHT";
    const std::string steer = "- Press and hold the " + arrows[0] + ", " + arrows[1] + ", " +
                              arrows[2] + " and " + arrows[3] +
                              (onArrows ? " arrow keys" : " keys") + " to control";
    const std::string keysLine = "- Press " + label(Action::Keys) + " to change the keys";
    // These rows point into the strings above, which must therefore be named locals that live
    // until the loop has drawn them. Offsets count from the panel's corner: rows are 22 apart, and
    // a dx of 80 marks the continuation of the bullet above.
    const Line lines[] = {
        {30, 100, "Controls:"},
        {70, 122, steer.c_str()},
        {80, 144, "the submarine position."},
        {70, 166, flare.c_str()},
        {70, 188, pause.c_str()},
        {30, 232, "Gameplay:"},
        {70, 254, "- Collect as many coins as possible while avoiding moored mines,"},
        {80, 276, "torpedoes and rising mines."},
        {70, 298, "- Torpedoes are heat-seeking and can be diverted by releasing flares"},
        {70, 320, "- Hitting any part of the terrain will result in a crash"},
        {70, 342, keysLine.c_str()},
    };

    drawLabel(centredX("HELP", fontSize::title), y + 20, "HELP", fontSize::title);
    for (const Line& line : lines)
        drawLabel(x + line.dx, y + line.dy, line.text, fontSize::body);
    const std::string back = touchWords
                                 ? std::string("Tap Back to return to the menu")
                                 : "Press '" + label(Action::Help) + "' to return to the menu";
    // Centred by measured width, as the key's label can vary in length.
    drawLabel(centredX(back.c_str(), fontSize::label), y + h - 50, back.c_str(), fontSize::label);
}
