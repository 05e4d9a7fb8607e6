#pragma once
#include <string>
#include <vector>

#include "ChannelEnvelope.h"
#include "PeakLimiter.h"

struct Mix_Chunk;

// A thin wrapper over SDL_mixer: opens the device, loads WAV files, plays
// them once or looped on channels, and mutes. Every call is harmless when
// the device is not open or a sound did not load, so a game without audio
// simply runs silently.
//
// Nothing is cut: on the reserved channels starting a loop, stopping,
// pausing and resuming glide over kRampMs, and muting glides the whole
// mix; a stop or pause takes effect once the glide has reached silence
// (at the next service()). The channels are mixed kHeadroom times under
// their level, so even every sound at its peak at once has room, then
// brought back up through a limiter that keeps the stream under full scale.
class AudioMixer {
  public:
    static constexpr int kRampMs = 10;
    static constexpr int kMuteRampMs = 15;
    static constexpr int kHeadroom = 8;

    AudioMixer() = default;
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Opens the device with the given number of channels, the first
    // `reserved` of them kept for callers that name their channel. False,
    // with one line on stderr, when there is no device.
    bool open(int rate, int channels, int bufferFrames, int mixChannels, int reserved);
    // Glides the mix to silence (waiting at most kCloseWaitMs for the
    // device to play the glide), then stops every channel, frees the sounds
    // and closes the device.
    void close();
    static constexpr int kCloseWaitMs = 250;
    bool isOpen() const { return opened; }

    // A sound's handle, or -1 when the file does not load (the caller reports).
    int load(const std::string& path);
    // Volume of one sound, 0 to 128.
    void setVolume(int sound, int volume);
    // A gain stage (0 to 1) over a sound's volume, for the player's levels:
    // it reaches the channels playing the sound at once.
    void setGain(int sound, double gain);
    // Left and right gains (0 to 1) of a reserved channel, from its next sound on.
    void setPan(int channel, double left, double right);

    // Plays once on channel (-1: any free unreserved one); the channel, or -1.
    int play(int sound, int channel = -1);
    // Loops for ever on channel, fading in.
    void loop(int sound, int channel);
    void stop(int channel);
    void pause(int channel);
    void resume(int channel);
    // Playing and not on its way out.
    bool playing(int channel) const;
    void setMuted(bool muted);
    bool isMuted() const { return muted; }
    // Halts or pauses the channels whose glide has reached silence; called
    // once a pass. Until then they play on, exactly silent.
    void service();
    // No channel or the whole mix is gliding, and none waits for service.
    bool isSettled() const;

    // The mixing buffer in frames and the device rate: together the latency.
    int bufferFrames() const { return frames; }
    int rate() const { return deviceRate; }

  private:
    void fadeOut();
    enum class Then { Nothing, Halt, Pause };
    struct Channel {
        ChannelEnvelope envelope;
        Then then = Then::Nothing;
        double left = 1.0;
        double right = 1.0;
        // The sound it last started, for a gain change while it plays.
        int sound = -1;
    };

    bool valid(int sound) const;
    bool reserved(int channel) const;
    int rampFrames(int ms) const;
    bool known(int channel) const;
    // Starts a sound with its channel's envelope at `gain`; the channel, or -1.
    int start(int sound, int channel, int loops, double gain);
    // The channel's left and right from its pan, its sound's volume and gain.
    void applyPan(Channel& c) const;
    static void channelEffect(int channel, void* stream, int bytes, void* data);
    static void postMix(void* data, unsigned char* stream, int bytes);

    bool opened = false;
    bool audioInitialised = false;
    bool muted = false;
    int frames = 0;
    int deviceRate = 0;
    int channelCount = 0;
    int reservedCount = 0;
    std::vector<Mix_Chunk*> sounds;
    // Of full volume, by sound.
    std::vector<double> volumes;
    // The player's level, by sound.
    std::vector<double> gains;
    std::vector<Channel> channels;
    ChannelEnvelope master;
    PeakLimiter limiter;
    std::vector<float> mixBuffer;
};
