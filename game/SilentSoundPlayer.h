#pragma once
#include "ISoundPlayer.h"

// Plays nothing: a run verified without a sound device.
class SilentSoundPlayer final : public ISoundPlayer {
  public:
    void play(Sound) override {}
    void loop(Sound) override {}
    void stop(Sound) override {}
    void pause(Sound) override {}
    void resume(Sound) override {}
    void setMuted(bool) override {}
};
