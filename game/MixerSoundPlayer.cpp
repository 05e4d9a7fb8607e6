#include "MixerSoundPlayer.h"

#include <cstdio>
#include <iterator>

#include "GameConfig.h"

namespace {

struct SoundFile {
    int channel; // -1: any free effect channel
    int volume;  // of 128
};

// Channels 0 to 4 belong to the sounds that are paused, resumed or stopped.
constexpr int kOwnChannels = 5;
constexpr int kMixChannels = 16;

// In the order of Sound, as the file names are. The loops stay well under the effects.
constexpr SoundFile kFiles[kSoundCount] = {
    {-1, 110}, {-1, 110}, {-1, 70}, {3, 90},  {2, 90},  {-1, 128}, {-1, 128},
    {-1, 120}, {4, 80},   {-1, 70}, {-1, 70}, {-1, 70}, {0, 48},   {1, 48},
};
static_assert(std::size(config::files::sounds) == kSoundCount, "one file name a sound");

const SoundFile& fileOf(Sound sound) {
    return kFiles[static_cast<int>(sound)];
}

} // namespace

bool MixerSoundPlayer::open(const std::string& folder) {
    for (int& handle : handles)
        handle = -1;
    if (!mixer.open(kRate, 2, kBufferFrames, kMixChannels, kOwnChannels))
        return false;
    std::string failed;
    for (int i = 0; i < kSoundCount; ++i) {
        std::string path = folder + config::files::sounds[i];
        handles[i] = mixer.load(path);
        if (handles[i] < 0)
            failed += (failed.empty() ? "" : ", ") + path;
        else
            mixer.setVolume(handles[i], kFiles[i].volume);
    }
    // One line for all of them, so a missing folder does not flood the console.
    if (!failed.empty())
        std::fprintf(stderr, "Sound files failed to load: %s\n", failed.c_str());
    return true;
}

void MixerSoundPlayer::close() {
    mixer.close();
}

void MixerSoundPlayer::play(Sound sound) {
    mixer.play(handles[static_cast<int>(sound)], fileOf(sound).channel);
}

void MixerSoundPlayer::loop(Sound sound) {
    int channel = fileOf(sound).channel;
    if (channel < 0 || mixer.playing(channel))
        return;
    mixer.loop(handles[static_cast<int>(sound)], channel);
}

void MixerSoundPlayer::stop(Sound sound) {
    mixer.stop(fileOf(sound).channel);
}

void MixerSoundPlayer::pause(Sound sound) {
    mixer.pause(fileOf(sound).channel);
}

void MixerSoundPlayer::resume(Sound sound) {
    mixer.resume(fileOf(sound).channel);
}

void MixerSoundPlayer::setMuted(bool muted) {
    mixer.setMuted(muted);
}
