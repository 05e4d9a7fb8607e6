#include "AudioMixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>

#include "DataFile.h"
#include "SoundBound.h"

AudioMixer::~AudioMixer() {
    close();
}

bool AudioMixer::open(int rate, int channels, int bufferFrames, int mixChannels, int reserved) {
    if (opened)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        std::fprintf(stderr, "Sound off: no audio device: %s\n", SDL_GetError());
        return false;
    }
    audioInitialised = true;
    if (Mix_OpenAudio(rate, AUDIO_S16SYS, channels, bufferFrames) < 0) {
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
    Mix_ReserveChannels(reserved);
    setMuted(muted);
    return true;
}

void AudioMixer::close() {
    if (opened) {
        Mix_HaltChannel(-1);
        for (Mix_Chunk* chunk : sounds)
            if (chunk)
                Mix_FreeChunk(chunk);
        sounds.clear();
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
    return static_cast<int>(sounds.size()) - 1;
}

bool AudioMixer::valid(int sound) const {
    return opened && sound >= 0 && sound < static_cast<int>(sounds.size());
}

void AudioMixer::setVolume(int sound, int volume) {
    if (valid(sound))
        Mix_VolumeChunk(sounds[sound], volume);
}

int AudioMixer::play(int sound, int channel) {
    if (!valid(sound))
        return -1;
    return Mix_PlayChannel(channel, sounds[sound], 0);
}

void AudioMixer::loop(int sound, int channel) {
    if (valid(sound))
        Mix_PlayChannel(channel, sounds[sound], -1);
}

void AudioMixer::stop(int channel) {
    if (opened && channel >= 0 && channel < channelCount)
        Mix_HaltChannel(channel);
}

void AudioMixer::pause(int channel) {
    if (opened && channel >= 0 && channel < channelCount)
        Mix_Pause(channel);
}

void AudioMixer::resume(int channel) {
    if (opened && channel >= 0 && channel < channelCount)
        Mix_Resume(channel);
}

bool AudioMixer::playing(int channel) const {
    return opened && channel >= 0 && channel < channelCount && Mix_Playing(channel) != 0;
}

void AudioMixer::setMuted(bool mute) {
    muted = mute;
    // Channel volume, so each sound keeps its own level and loops keep
    // their place while muted.
    if (opened)
        Mix_Volume(-1, muted ? 0 : MIX_MAX_VOLUME);
}
