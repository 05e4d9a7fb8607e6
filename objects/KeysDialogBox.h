#pragma once
#include <string>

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

    int selected = 0;
    // Waiting for the new key of the selected action.
    bool capturing = false;
    // A word on the last key tried, shown until the next one.
    std::string message;
};
