#pragma once
#include <array>
#include <string>
#include <utility>

#include "Action.h"
#include "DialogBox.h"

// The keys panel: every action the player may rebind with its key, one
// selected; the game moves the selection, waits for a new key and says
// why a key was refused.
class KeysDialogBox : public DialogBox {
  public:
    using DialogBox::DialogBox;
    void draw() override;

    // The actions listed, in order (all but Quit).
    static constexpr int rowCount = actionCount - 1;
    static Action actionAt(int row);

    // Opened afresh: the first row, no key awaited, nothing said.
    void open() {
        selected = 0;
        capturing = false;
        message.clear();
    }
    // The selection one row up (-1) or down (1), round the ends.
    void moveSelection(int rows) {
        selected = ((selected + rows) % rowCount + rowCount) % rowCount;
        message.clear();
    }
    // Waits for the new key of the selected action.
    void awaitKey() {
        capturing = true;
        message.clear();
    }
    // Done waiting, with a word on the outcome.
    void keyTaken(std::string word) {
        capturing = false;
        message = std::move(word);
    }
    // The desktop pad's button of each action (-1: none), shown beside its key.
    void showPadButtons(const std::array<int, actionCount>& buttons) {
        padButtons = buttons;
        padShown = true;
    }
    // Still waiting, with a word on why the key was refused.
    void refuse(std::string word) { message = std::move(word); }

    int selectedRow() const { return selected; }
    Action selectedAction() const { return actionAt(selected); }
    bool isCapturing() const { return capturing; }
    int shownPadButton(Action action) const { return padButtons[static_cast<int>(action)]; }
    const std::string& said() const { return message; }

  private:
    int selected = 0;
    // Waiting for the new key of the selected action.
    bool capturing = false;
    // A word on the last key tried, shown until the next one.
    std::string message;
    std::array<int, actionCount> padButtons{};
    bool padShown = false;
};
