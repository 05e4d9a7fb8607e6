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
    // silent unless soundOn. deviceLater: the device (or the player a test
    // installed) is left for openDevice.
    void open(bool soundOn, bool deviceLater = false);
    // The device open left for later: opened now, and what the game's
    // state calls for begins, as if it had been open all along (what was
    // asked for meanwhile is not heard).
    void openDevice(GameState state);
    // The device closes here, before SDL itself shuts down.
    void close();
    // On and off; true when now on.
    bool toggle();
    bool isOn() const { return !sounds.isMuted(); }

    // The player's levels, 0 to 100 in tens, from now on (before open too).
    void setLevels(int music, int effects);
    int musicLevel() const { return music; }
    int effectsLevel() const { return effects; }
    // A level's gain: even steps of 4 dB from 100 (the mix as it always
    // was, gain 1) down to 10 (-36 dB); 0 is silent.
    static double gainOf(int level);
    static constexpr double decibelsPerStep = 4.0;

  private:
    SoundDirector sounds;
    // The mixer unless a test installs its own player before start.
    std::unique_ptr<ISoundPlayer> player;
    std::string folder = DataFolder::file(config::files::soundFolder);
    bool muteThisRun = false;
    bool devicePending = false;
    int music = 100;
    int effects = 100;
};
