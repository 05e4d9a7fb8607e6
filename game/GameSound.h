#pragma once
#include <memory>
#include <string>

#include "DataFolder.h"
#include "GameConfig.h"
#include "ISoundPlayer.h"
#include "SoundDirector.h"

// The game's sound: what to play (the director) and the device playing it,
// opened at set-up and closed at clean-up.
class GameSound {
  public:
    SoundDirector& director() { return sounds; }
    const SoundDirector& director() const { return sounds; }

    // In place of the mixer; tests listen to what the game plays.
    void usePlayer(std::unique_ptr<ISoundPlayer> own) { player = std::move(own); }
    // Silent for this run only; the remembered choice stays as it is.
    void muteForThisRun() { muteThisRun = true; }

    // Opens the device (none at all when muted for this run) and starts,
    // silent unless soundOn.
    void open(bool soundOn);
    // The device closes here, before SDL itself shuts down.
    void close();
    // On and off; true when now on.
    bool toggle();

  private:
    SoundDirector sounds;
    // The mixer unless a test installs its own player before start.
    std::unique_ptr<ISoundPlayer> player;
    std::string folder = DataFolder::file(config::files::soundFolder);
    bool muteThisRun = false;
};
