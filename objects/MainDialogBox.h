/*
 * A DialogBox whose own drawing adds the title and credits.
 */
#pragma once
#include "DialogBox.h"

class MainDialogBox : public DialogBox {
  public:
    using DialogBox::DialogBox;
    void draw() override;
};
