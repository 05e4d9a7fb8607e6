#pragma once

// The desktop's loop runs the game's rate of passes a second (60); the
// browser calls once per display frame, so a faster display (90, 120,
// 144 Hz) skips the frames between due passes. A frame up to a quarter of
// a period early counts as due and sets the schedule, so a 60 Hz display,
// whose frames wobble and may come a little faster than 60 a second, skips
// none.
class WebFramePacer {
  public:
    // Whether a pass is due at a frame at now (milliseconds) for a rate of
    // passes a second (LoopPacer::uncapped or less: every frame).
    bool due(double now, int rate);

  private:
    double nextDue = 0;
};
