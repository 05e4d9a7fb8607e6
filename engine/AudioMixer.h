#pragma once
#include <string>
#include <vector>

struct Mix_Chunk;

// A thin wrapper over SDL_mixer: opens the device, loads WAV files, plays
// them once or looped on channels, and mutes. Every call is harmless when
// the device is not open or a sound did not load, so a game without audio
// simply runs silently.
class AudioMixer {
  public:
    AudioMixer() = default;
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Opens the device with the given number of channels, the first
    // `reserved` of them kept for callers that name their channel. False,
    // with one line on stderr, when there is no device.
    bool open(int rate, int channels, int bufferFrames, int mixChannels, int reserved);
    // Stops every channel, frees the sounds and closes the device.
    void close();
    bool isOpen() const { return opened; }

    // A sound's handle, or -1 when the file does not load (the caller reports).
    int load(const std::string& path);
    // Volume of one sound, 0 to 128.
    void setVolume(int sound, int volume);

    // Plays once on channel (-1: any free unreserved one); the channel, or -1.
    int play(int sound, int channel = -1);
    // Loops for ever on channel.
    void loop(int sound, int channel);
    void stop(int channel);
    void pause(int channel);
    void resume(int channel);
    bool playing(int channel) const;
    void setMuted(bool muted);
    bool isMuted() const { return muted; }

    // The mixing buffer in frames and the device rate: together the latency.
    int bufferFrames() const { return frames; }
    int rate() const { return deviceRate; }

  private:
    bool valid(int sound) const;

    bool opened = false;
    bool audioInitialised = false;
    bool muted = false;
    int frames = 0;
    int deviceRate = 0;
    int channelCount = 0;
    std::vector<Mix_Chunk*> sounds;
};
