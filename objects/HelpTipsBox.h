#pragma once
#include "DialogBox.h"

// Under the help page: what the first runs' prompts teach (the torpedo from
// behind, the fuel, the harmless sharks), for whoever skipped them.
class HelpTipsBox : public DialogBox {
  public:
    // As wide as the help page, at the given top.
    HelpTipsBox(BaseEngine* engine, int width, int height, Uint32 colour, int top);
    void draw() override;

    static const char* const lines[3];
};
