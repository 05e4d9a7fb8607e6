/*
 * Paints the pause panel's title and, below it, how to go on: a tap, or the key now bound to Play.
 */
#include "PausedDialogBox.h"
#include <string>

#include "ActionTable.h"
#include "GameConfig.h"

namespace fontSize = config::fontSize;

void PausedDialogBox::draw() {
    DialogBox::draw();
    const int y = currentScreenY;
    drawLabel(centredX("PAUSED", fontSize::title), y + 20, "PAUSED", fontSize::title);
    const std::string hint = touchWords ? std::string("Tap to continue")
                                        : "Press '" + keyLabel(Action::Play) + "' to continue";
    drawLabel(centredX(hint.c_str(), fontSize::label), y + 145, hint.c_str(), fontSize::label);
}
