#include "PausedDialogBox.h"
#include <string>

#include "GameConfig.h"
#include "KeyLabel.h"

namespace fontSize = config::fontSize;

void PausedDialogBox::draw() {
    DialogBox::draw();
    const int y = currentScreenY;
    drawLabel(centredX("PAUSED", fontSize::title), y + 20, "PAUSED", fontSize::title);
    static const std::string hint = "Press '" + KeyLabel::of(config::keys::play) + "' to continue";
    drawLabel(centredX(hint.c_str(), fontSize::label), y + 145, hint.c_str(), fontSize::label);
}
