/*
 * A DialogBox that adds the pause title and resume hint.
 */
#pragma once
#include "DialogBox.h"

class PausedDialogBox : public DialogBox {
  public:
    using DialogBox::DialogBox;
    void draw() override;
};
