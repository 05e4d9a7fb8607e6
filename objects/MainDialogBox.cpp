/*
 * Paints the title panel: the credits, then the keys or taps that lead on from it. Flags set
 * beforehand choose the wording and the optional lines, and each draw reads them afresh.
 */
#include "MainDialogBox.h"
#include <string>

#include "ActionTable.h"
#include "GameConfig.h"

namespace fontSize = config::fontSize;

void MainDialogBox::draw() {
    DialogBox::draw();
    const int x = currentScreenX;
    const int y = currentScreenY;
    const int h = drawHeight;

    const char* const lines[] = {
        "An underwater endurance-based submarine game built using",
        "C++20 and the SDL 1.2 graphics library",
        "Written and designed by the Fathomdrift developers",
        "Every picture drawn by the game's own generator",
    };
    // One offset for each entry of lines, so both arrays must grow together; the wider step from
    // 122 to 166 splits the text into two pairs.
    const int lineY[] = {100, 122, 166, 188};

    drawLabel(centredX("FATHOMDRIFT", fontSize::title), y + 20, "FATHOMDRIFT", fontSize::title);
    for (int i = 0; i < 4; ++i)
        drawLabel(centredX(lines[i], fontSize::body), y + lineY[i], lines[i], fontSize::body);
    // Appended, not added: GCC 12 warns falsely (-Wrestrict) on the sum.
    std::string play = touchWords ? "Tap to play" : keyLabel(Action::Play);
    if (!touchWords)
        play += " = Play";
    std::string help = touchWords ? "Help: tap Help" : keyLabel(Action::Help);
    if (!touchWords)
        help += " = Help";
    drawLabel(x + 30, y + h - 50, play.c_str(), fontSize::label);
    drawLabel(rightX(help.c_str(), fontSize::label), y + h - 50, help.c_str(), fontSize::label);
    // Stands 30 pixels above the bottom row, which play, help and the daily line share.
    if (settingsLine) {
        const std::string settings =
            touchWords ? "Settings: tap Settings" : keyLabel(Action::Settings) + " = Settings";
        drawLabel(centredX(settings.c_str(), fontSize::label), y + h - 80, settings.c_str(),
                  fontSize::label);
    }
    // Play is at the left and help at the right; the daily line is centred in the same row.
    if (!extras)
        return;
    std::string daily = keyLabel(Action::Daily);
    daily += " = Daily dive, ";
    daily += keyLabel(Action::Records);
    daily += " = Records";
    drawLabel(centredX(daily.c_str(), fontSize::label), y + h - 50, daily.c_str(), fontSize::label);
}
