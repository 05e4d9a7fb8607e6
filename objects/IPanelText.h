#pragma once
#include <string>

#include "Action.h"

// What the panels ask of the game for their texts: widths in its font, and
// how the key bound to an action is shown (the panels follow the bindings).
class IPanelText {
  public:
    virtual int measureTextWidth(const char* text, int pointSize) = 0;
    virtual std::string keyLabel(Action action) = 0;

  protected:
    ~IPanelText() = default;
};
