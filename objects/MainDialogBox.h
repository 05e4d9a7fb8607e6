#pragma once
#include "DialogBox.h"

class MainDialogBox : public DialogBox {
  public:
    using DialogBox::DialogBox;
    void draw() override;
    // The line of the daily dive's and the records' keys (off in Classic).
    void showExtras(bool on) { extras = on; }

  private:
    bool extras = true;
};
