#pragma once
#include "DialogBox.h"

class StatusBar;

// The game-over panel: title and the finished run's figures.
class CrashedDialogBox : public DialogBox {
  public:
    using DialogBox::DialogBox;
    void draw() override;

    StatusBar* statusBar = nullptr;
    const char* title = "CRASHED";
};
