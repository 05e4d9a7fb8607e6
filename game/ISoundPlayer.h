#pragma once
#include "Sound.h"

// The seam between the game's sound decisions and the device: the real
// player mixes, a recording one lets tests see what was asked for.
class ISoundPlayer {
  public:
    virtual ~ISoundPlayer() = default;
    // Plays once (on the sound's own channel when it has one, restarting it).
    virtual void play(Sound sound) = 0;
    // Loops on the sound's own channel; nothing when it already runs.
    virtual void loop(Sound sound) = 0;
    virtual void stop(Sound sound) = 0;
    virtual void pause(Sound sound) = 0;
    virtual void resume(Sound sound) = 0;
    virtual void setMuted(bool muted) = 0;
    // The player's levels as gains, 0 to 1: the music's and the effects'.
    virtual void setLevels(double /*music*/, double /*effects*/) {}
    // Once a pass: lets stops and pauses that glide to silence finish.
    virtual void service() {}
    // No glide under way and nothing waiting for one to end: passes that
    // play nothing new change nothing.
    virtual bool isSettled() const { return true; }
};
