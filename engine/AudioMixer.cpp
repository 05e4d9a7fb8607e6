#include "AudioMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "AudioProbeQuiet.h"
#include "DataFile.h"
#include "SoundBound.h"

namespace {
// Holds the audio thread off while the game changes what it reads.
struct AudioLock {
    AudioLock() { SDL_LockAudio(); }
    ~AudioLock() { SDL_UnlockAudio(); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;
};
} // namespace

AudioMixer::~AudioMixer() {
    close();
}

bool AudioMixer::open(int rate, int channelsOut, int bufferFrames, int mixChannels,
                      int reservedChannels) {
    if (opened)
        return true;
    // SDL's probing of the sound drivers says nothing but this one line.
    AudioProbeQuiet probeQuiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        std::fprintf(stderr, "Sound off: no audio device: %s\n", SDL_GetError());
        return false;
    }
    audioInitialised = true;
    // Opening the mixer also sets up its music player, whose Timidity reads
    // timidity.cfg from the working folder when the variable names none (a
    // FIFO there would block start-up). The game plays no music: it is
    // pointed at an empty file.
#ifdef _WIN32
    _putenv_s("TIMIDITY_CFG", "NUL");
#else
    setenv("TIMIDITY_CFG", "/dev/null", 1);
#endif
    if (Mix_OpenAudio(rate, AUDIO_S16SYS, channelsOut, bufferFrames) < 0) {
        std::fprintf(stderr, "Sound off: unable to open audio: %s\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioInitialised = false;
        return false;
    }
    opened = true;
    frames = bufferFrames;
    Uint16 format = 0;
    int gotChannels = 0;
    Mix_QuerySpec(&deviceRate, &format, &gotChannels);
    channelCount = Mix_AllocateChannels(mixChannels);
    reservedCount = Mix_ReserveChannels(reservedChannels);
    {
        AudioLock lock;
        channels.assign(channelCount, Channel{});
        // Room for the largest buffer a driver may hand over; the mix
        // callback never allocates.
        mixBuffer.assign(static_cast<size_t>(4 * bufferFrames) * 2, 0.0f);
        master.set(muted ? 0.0 : 1.0);
    }
    Mix_SetPostMix(&AudioMixer::postMix, this);
    return true;
}

// Halting mid-waveform would end what the device plays on a step (a click
// as the game quits); the mute glide takes it to silence first.
void AudioMixer::fadeOut() {
    {
        AudioLock lock;
        if (Mix_Playing(-1) == 0 || master.silent())
            return;
        master.rampTo(0.0, rampFrames(kMuteRampMs));
    }
    // Bounded: a device that has stopped asking for samples never finishes it.
    const Uint32 until = SDL_GetTicks() + kCloseWaitMs;
    for (;;) {
        {
            AudioLock lock;
            if (master.silent())
                return;
        }
        if (static_cast<Sint32>(SDL_GetTicks() - until) >= 0)
            return;
        SDL_Delay(2);
    }
}

void AudioMixer::close() {
    if (opened) {
        fadeOut();
        // Halted before the post-mix goes, so no buffer is mixed without it.
        Mix_HaltChannel(-1);
        Mix_SetPostMix(nullptr, nullptr);
        for (Mix_Chunk* chunk : sounds)
            if (chunk)
                Mix_FreeChunk(chunk);
        sounds.clear();
        volumes.clear();
        gains.clear();
        Mix_CloseAudio();
        opened = false;
    }
    if (audioInitialised) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioInitialised = false;
    }
}

int AudioMixer::load(const std::string& path) {
    if (!opened)
        return -1;
    // Only a regular file, read without blocking, and only a sound whose
    // length, judged from its header, is within the bound.
    DataFile file;
    std::string why;
    if (!file.read(path) || !SoundBound::fits(file.bytes().data(), file.bytes().size(), why))
        return -1;
    SDL_RWops* source = file.rwops();
    Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
    if (!chunk)
        return -1;
    sounds.push_back(chunk);
    volumes.push_back(1.0);
    gains.push_back(1.0);
    return static_cast<int>(sounds.size()) - 1;
}

bool AudioMixer::valid(int sound) const {
    return opened && sound >= 0 && sound < static_cast<int>(sounds.size());
}

bool AudioMixer::reserved(int channel) const {
    return opened && channel >= 0 && channel < reservedCount &&
           channel < static_cast<int>(channels.size());
}

bool AudioMixer::known(int channel) const {
    return opened && channel >= 0 && channel < static_cast<int>(channels.size());
}

int AudioMixer::rampFrames(int ms) const {
    return deviceRate * ms / 1000;
}

void AudioMixer::setVolume(int sound, int volume) {
    if (valid(sound))
        volumes[sound] = std::clamp(volume, 0, MIX_MAX_VOLUME) / double(MIX_MAX_VOLUME);
}

void AudioMixer::setGain(int sound, double gain) {
    if (!valid(sound))
        return;
    AudioLock lock;
    gains[sound] = std::clamp(gain, 0.0, 1.0);
    for (int channel = 0; channel < static_cast<int>(channels.size()); ++channel)
        if (channels[channel].sound == sound && Mix_Playing(channel))
            applyPan(channels[channel]);
}

void AudioMixer::applyPan(Channel& c) const {
    // The sound's volume, and kHeadroom times quieter, so the channels'
    // sum does not clip before the limiter sees it; exact, where the
    // mixer's own volumes come in steps.
    const double volume = volumes[c.sound] * gains[c.sound] / kHeadroom;
    c.envelope.setPan(c.left * volume, c.right * volume);
}

void AudioMixer::setPan(int channel, double left, double right) {
    if (!reserved(channel))
        return;
    AudioLock lock;
    channels[channel].left = left;
    channels[channel].right = right;
}

void AudioMixer::channelEffect(int /*channel*/, void* stream, int bytes, void* data) {
    static_cast<ChannelEnvelope*>(data)->apply(static_cast<int16_t*>(stream), bytes / 4);
}

void AudioMixer::postMix(void* data, unsigned char* stream, int bytes) {
    auto* self = static_cast<AudioMixer*>(data);
    auto* samples = reinterpret_cast<int16_t*>(stream);
    int total = bytes / 4;
    // In pieces the size of the buffer kept for it.
    int room = static_cast<int>(self->mixBuffer.size() / 2);
    for (int done = 0; done < total;) {
        int count = std::min(room, total - done);
        float* buffer = self->mixBuffer.data();
        for (int i = 0; i < 2 * count; ++i)
            buffer[i] = static_cast<float>(samples[2 * done + i]) * kHeadroom;
        self->master.apply(buffer, count);
        self->limiter.process(buffer, samples + 2 * done, count);
        done += count;
    }
}

int AudioMixer::start(int sound, int channel, int loops, double gain) {
    AudioLock lock;
    channel = Mix_PlayChannel(channel, sounds[sound], loops);
    if (!known(channel))
        return channel;
    Channel& c = channels[channel];
    c.then = Then::Nothing;
    c.sound = sound;
    applyPan(c);
    c.envelope.set(gain);
    // The mixer drops a channel's effects when its sound ends; a restart
    // may find the last one still there.
    Mix_UnregisterEffect(channel, &AudioMixer::channelEffect);
    Mix_RegisterEffect(channel, &AudioMixer::channelEffect, nullptr, &c.envelope);
    return channel;
}

int AudioMixer::play(int sound, int channel) {
    if (!valid(sound))
        return -1;
    // A one-shot begins at its own start, which is silent already.
    return start(sound, channel, 0, 1.0);
}

void AudioMixer::loop(int sound, int channel) {
    if (!valid(sound))
        return;
    if (!reserved(channel)) {
        start(sound, channel, -1, 1.0);
        return;
    }
    {
        AudioLock lock;
        Channel& c = channels[channel];
        // Asked back while fading out: it fades in again where it is.
        if (c.then == Then::Halt && Mix_Playing(channel) && !Mix_Paused(channel)) {
            c.then = Then::Nothing;
            c.envelope.rampTo(1.0, rampFrames(kRampMs));
            return;
        }
    }
    start(sound, channel, -1, 0.0);
    AudioLock lock;
    channels[channel].envelope.rampTo(1.0, rampFrames(kRampMs));
}

void AudioMixer::stop(int channel) {
    if (!opened || channel < 0 || channel >= channelCount)
        return;
    if (!reserved(channel) || Mix_Paused(channel) || !Mix_Playing(channel)) {
        Mix_HaltChannel(channel);
        return;
    }
    AudioLock lock;
    Channel& c = channels[channel];
    c.then = Then::Halt;
    c.envelope.rampTo(0.0, rampFrames(kRampMs));
}

void AudioMixer::pause(int channel) {
    if (!opened || channel < 0 || channel >= channelCount)
        return;
    if (!reserved(channel)) {
        Mix_Pause(channel);
        return;
    }
    if (!Mix_Playing(channel) || Mix_Paused(channel))
        return;
    AudioLock lock;
    Channel& c = channels[channel];
    if (c.then == Then::Halt)
        return;
    c.then = Then::Pause;
    c.envelope.rampTo(0.0, rampFrames(kRampMs));
}

void AudioMixer::resume(int channel) {
    if (!opened || channel < 0 || channel >= channelCount)
        return;
    if (!reserved(channel)) {
        Mix_Resume(channel);
        return;
    }
    AudioLock lock;
    Channel& c = channels[channel];
    if (c.then == Then::Pause)
        c.then = Then::Nothing;
    else if (Mix_Paused(channel))
        Mix_Resume(channel);
    else
        return;
    c.envelope.rampTo(1.0, rampFrames(kRampMs));
}

bool AudioMixer::playing(int channel) const {
    if (!opened || channel < 0 || channel >= channelCount || Mix_Playing(channel) == 0)
        return false;
    return !reserved(channel) || channels[channel].then != Then::Halt;
}

void AudioMixer::service() {
    if (!opened)
        return;
    AudioLock lock;
    for (int channel = 0; channel < reservedCount && channel < channelCount; ++channel) {
        Channel& c = channels[channel];
        if (c.then == Then::Nothing)
            continue;
        if (!Mix_Playing(channel)) {
            c.then = Then::Nothing;
            continue;
        }
        if (!c.envelope.silent())
            continue;
        if (c.then == Then::Halt)
            Mix_HaltChannel(channel);
        else
            Mix_Pause(channel);
        c.then = Then::Nothing;
    }
}

bool AudioMixer::isSettled() const {
    if (!opened)
        return true;
    AudioLock lock;
    if (master.gain() != master.target())
        return false;
    for (int channel = 0; channel < channelCount; ++channel) {
        const Channel& c = channels[channel];
        if (!Mix_Playing(channel) || Mix_Paused(channel))
            continue;
        if (c.then != Then::Nothing || c.envelope.gain() != c.envelope.target())
            return false;
    }
    return true;
}

void AudioMixer::setMuted(bool mute) {
    muted = mute;
    if (!opened)
        return;
    AudioLock lock;
    // With nothing playing there is nothing to glide: a game started muted
    // is silent from its first sample.
    if (Mix_Playing(-1) == 0)
        master.set(muted ? 0.0 : 1.0);
    else
        master.rampTo(muted ? 0.0 : 1.0, rampFrames(kMuteRampMs));
}
