#pragma once

class MyProjectMain;

// The page's performance figures: the playing passes (a run before and
// after), each followed by one copy of the whole background onto a surface
// laid out as the screen, the desktop benchmark's baseline, timed under the
// same load as the passes. Read by the page's tests through its exports.
class WebBench {
  public:
    // Around one pass of the game's loop.
    static void beforePass(const MyProjectMain& game);
    static void afterPass(const MyProjectMain& game);
};
