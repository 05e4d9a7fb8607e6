#pragma once
#include "DialogBox.h"

struct RunModel;

// The game-over panel: title and the finished run's figures.
class CrashedDialogBox : public DialogBox {
  public:
    using DialogBox::DialogBox;
    void draw() override;

    // The finished run's figures and how it ended.
    void show(const RunModel* finished, const char* ending) {
        run = finished;
        title = ending;
    }
    void retitle(const char* ending) { title = ending; }
    const RunModel* shownRun() const { return run; }
    const char* shownTitle() const { return title; }

  private:
    const RunModel* run = nullptr;
    const char* title = "CRASHED";
};
