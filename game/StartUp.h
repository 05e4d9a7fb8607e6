#pragma once
#include <string>

class MyProjectMain;

// The start-up both programs share, the desktop's main and the page's: the
// game's font and record, the player's pass rate and screen, the seed from
// the clock, and start itself, ended in order without a font.
class StartUp {
  public:
    explicit StartUp(MyProjectMain& game) : game(game) {}

    // Silent for this run only; the remembered choice stays as it is.
    StartUp& mute(bool forThisRun);
    // Where the record is kept (empty: none); the settings lie beside it.
    StartUp& keepRecordAt(std::string path);
    // The option's pass rate when given, else the settings file's; neither
    // leaves the loop's default.
    StartUp& passRate(int option);
    // Fullscreen when the option or the settings file says so.
    StartUp& screen(bool fullscreenOption);

    // Starts the game: 0, start's own code, or BaseEngine::setUpFailed (a
    // class picture or the font missing, with one line on stderr).
    int start();

  private:
    MyProjectMain& game;
};
