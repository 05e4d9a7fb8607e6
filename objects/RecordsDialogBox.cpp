/*
 * Lists ready-made record lines under a title, with the key that closes the panel at the bottom;
 * show replaces the whole list, and draw prints as many lines as fit.
 */
#include "RecordsDialogBox.h"

#include "ActionTable.h"
#include "GameConfig.h"

namespace fontSize = config::fontSize;

namespace {
constexpr int firstLine = 90;
constexpr int lineStep = 22;
} // namespace

void RecordsDialogBox::show(std::vector<std::string> lines) {
    shown = std::move(lines);
}

void RecordsDialogBox::draw() {
    DialogBox::draw();
    const int x = currentScreenX;
    const int y = currentScreenY;
    drawLabel(centredX("RECORDS", fontSize::title), y + 20, "RECORDS", fontSize::title);
    // Room between the title and the hint at the bottom.
    const int room = (drawHeight - firstLine - 50) / lineStep;
    // At a height of 400 there is room for (400 - 90 - 50) / 22 = 11 lines; later ones are left
    // out, so the most important should come first.
    for (int i = 0; i < static_cast<int>(shown.size()) && i < room; ++i)
        drawLabel(x + 30, y + firstLine + i * lineStep, shown[i].c_str(), fontSize::body);
    const std::string hint = "Press '" + keyLabel(Action::Records) + "' to return";
    drawLabel(centredX(hint.c_str(), fontSize::label), y + drawHeight - 50, hint.c_str(),
              fontSize::label);
}
