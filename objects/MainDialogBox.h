#pragma once
#include "DialogBox.h"

class MainDialogBox : public DialogBox {
  public:
    using DialogBox::DialogBox;
    void draw() override;

    // The settings panel's line (an addition: off in Classic).
    void offerSettings(bool on) { settingsLine = on; }
    bool offersSettings() const { return settingsLine; }

  private:
    bool settingsLine = false;
};
