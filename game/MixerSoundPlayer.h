#pragma once
#include <string>

#include "AudioMixer.h"
#include "ISoundPlayer.h"
#include "SoundTable.h"

// Plays the game's sounds from resources/sounds/ through the mixer, as the
// sound table says.
class MixerSoundPlayer final : public ISoundPlayer {
  public:
    // Opens the device and loads every sound; on any failure one line on
    // stderr names it, and what did not open or load stays silent.
    bool open(const std::string& folder);
    void close();

    void play(Sound sound) override;
    void loop(Sound sound) override;
    void stop(Sound sound) override;
    void pause(Sound sound) override;
    void resume(Sound sound) override;
    void setMuted(bool muted) override;
    void setLevels(double music, double effects) override;
    void service() override;
    bool isSettled() const override;

    // 44.1 kHz stereo; 512 frames keep an effect within about 12 ms of
    // being asked for (one buffer), well inside a pass or two.
    static constexpr int kRate = 44100;
    static constexpr int kBufferFrames = 512;

    AudioMixer mixer;

  private:
    int handles[kSoundCount] = {};
    // By first channel: the next voice to sound, for sounds that take turns.
    int nextVoice[kOwnChannels] = {};
};
