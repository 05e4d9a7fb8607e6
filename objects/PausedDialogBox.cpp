#include "PausedDialogBox.h"
#include "GameConfig.h"

namespace fontSize = config::fontSize;

void PausedDialogBox::draw() {
    DialogBox::draw();
    const int y = currentScreenY;
    drawLabel(centredX("PAUSED", fontSize::title), y + 20, "PAUSED", fontSize::title);
    const char* hint = "Press 'P' to continue";
    drawLabel(centredX(hint, fontSize::label), y + 145, hint, fontSize::label);
}
