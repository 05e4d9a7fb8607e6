#pragma once
#include "DialogBox.h"

struct RunModel;

// The game-over panel: title and the finished run's figures.
class CrashedDialogBox : public DialogBox {
  public:
    using DialogBox::DialogBox;
    void draw() override;

    // The finished run; the game sets it.
    const RunModel* run = nullptr;
    const char* title = "CRASHED";
};
