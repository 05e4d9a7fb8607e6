/*
 * Paints the list of rebindable actions with their keys and, once known, their pad buttons. The
 * drawing reads the state that the class's inline methods set: the selected row, whether a key is
 * awaited and the last message. The hint at the bottom changes with the waiting state.
 */
#include "KeysDialogBox.h"

#include "ActionTable.h"
#include "GameConfig.h"
#include "KeyLabel.h"

namespace fontSize = config::fontSize;

// Row 9 gives index 9 and row 10 gives 11, so Quit is skipped. The row is not checked and must lie
// below rowCount.
Action KeysDialogBox::actionAt(int row) {
    // Quit (10) stays on Escape; Keys (11) and Fullscreen (12) come after it
    // in the table.
    const int index = row < static_cast<int>(Action::Quit) ? row : row + 1;
    return static_cast<Action>(index);
}

void KeysDialogBox::draw() {
    DialogBox::draw();
    const int x = currentScreenX;
    const int y = currentScreenY;
    const int h = drawHeight;
    drawLabel(centredX("KEYS", fontSize::title), y + 20, "KEYS", fontSize::title);
    for (int row = 0; row < rowCount; ++row) {
        const Action action = actionAt(row);
        const int rowY = y + 90 + row * 20;
        const bool chosen = row == selected;
        if (chosen)
            drawLabel(x + 40, rowY, ">", fontSize::body);
        drawLabel(x + 70, rowY, ActionTable::row(action).title, fontSize::body);
        const std::string key = chosen && capturing ? "?" : KeyLabel::spelled(keyLabel(action));
        drawLabel(x + 360, rowY, key.c_str(), fontSize::body);
        const int button = padButtons[static_cast<int>(action)];
        // padButtons starts as all zeros, so without padShown each row would claim "pad 0" before
        // showPadButtons has been called.
        if (padShown && button >= 0) {
            const std::string pad = "pad " + std::to_string(button);
            drawLabel(x + 500, rowY, pad.c_str(), fontSize::body);
        }
    }
    if (!message.empty())
        drawLabel(centredX(message.c_str(), fontSize::label), y + h - 80, message.c_str(),
                  fontSize::label);
    const std::string hint = capturing ? "Press the new key or pad button; Escape cancels"
                                       : keyLabel(Action::Up) + "/" + keyLabel(Action::Down) +
                                             " choose, Return changes, Escape goes back";
    drawLabel(centredX(hint.c_str(), fontSize::label), y + h - 50, hint.c_str(), fontSize::label);
}
