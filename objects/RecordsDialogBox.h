#pragma once
#include <string>
#include <vector>

#include "DialogBox.h"

// The records panel: the best run, the day's best, the runs and coins so
// far and the last runs, as the game hands them over.
class RecordsDialogBox : public DialogBox {
  public:
    using DialogBox::DialogBox;
    // The lines under the title, top to bottom (as many as fit).
    void show(std::vector<std::string> lines);
    const std::vector<std::string>& lines() const { return shown; }
    void draw() override;

  private:
    std::vector<std::string> shown;
};
