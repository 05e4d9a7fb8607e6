/*
 * A DialogBox whose own drawing adds the controls and gameplay text.
 */
#pragma once
#include "DialogBox.h"

class HelpDialogBox : public DialogBox {
  public:
    using DialogBox::DialogBox;
    void draw() override;
};
