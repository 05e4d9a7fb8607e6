#pragma once
#include "DialogBox.h"

class MainDialogBox : public DialogBox {
  public:
    using DialogBox::DialogBox;
    void draw() override;
    // The line of the daily dive's and the records' keys (off in Classic).
    void showExtras(bool on) { extras = on; }

    // The settings panel's line (an addition: off in Classic).
    void offerSettings(bool on) { settingsLine = on; }
    bool offersSettings() const { return settingsLine; }

  private:
    bool extras = true;
    bool settingsLine = false;
};
