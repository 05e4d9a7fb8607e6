#pragma once
#include <string>
#include <utility>
#include <vector>

#include "DialogBox.h"

// The settings panel: each setting the player may change here, by its
// title with its value, one selected; the game fills the lines and changes
// the values, the panel shows them.
class SettingsDialogBox : public DialogBox {
  public:
    using DialogBox::DialogBox;
    void draw() override;

    struct Line {
        std::string title;
        std::string value;
    };

    // Opened afresh: the first line selected, nothing said.
    void open(std::vector<Line> shown) {
        lines = std::move(shown);
        selected = 0;
        message.clear();
    }
    // The values anew, the selection kept.
    void refresh(std::vector<Line> shown) { lines = std::move(shown); }
    // The selection one line up (-1) or down (1), round the ends.
    void moveSelection(int by) {
        const int count = static_cast<int>(lines.size());
        if (count > 0)
            selected = ((selected + by) % count + count) % count;
        message.clear();
    }
    // A word under the lines (a change kept for the next start).
    void say(std::string word) { message = std::move(word); }
    // How the player changes a line, as their device does it.
    void hintWith(std::string hint) { hintText = std::move(hint); }

    int selectedLine() const { return selected; }
    const std::vector<Line>& shown() const { return lines; }
    const std::string& said() const { return message; }
    const std::string& hint() const { return hintText; }

  private:
    std::vector<Line> lines;
    int selected = 0;
    std::string message;
    std::string hintText;
};
