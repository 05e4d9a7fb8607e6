#include "PausedDialogBox.h"

void PausedDialogBox::draw() {
    DialogBox::draw();
    const int y = currentScreenY;
    drawLabel(centredX("PAUSED", 50), y + 20, "PAUSED", 50);
    const char* hint = "Press 'P' to continue";
    drawLabel(centredX(hint, 18), y + 145, hint, 18);
}
