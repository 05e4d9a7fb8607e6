/*
 * Turns each request for a sound into mixer calls, using the sound's table row for its file,
 * volume and channels. open loads the files into handles, which play, loop and setLevels look up
 * by sound, so it must run first. stop, pause and resume work on channels instead and reach every
 * voice of a sound.
 */
#include "MixerSoundPlayer.h"

#include <cstdio>

namespace {

// A sound on channel 4 with 3 voices covers channels 4, 5 and 6. One without a channel of its own
// is skipped, so stop, pause and resume do nothing to it.
template <class Each> void eachChannel(Sound sound, Each each) {
    const SoundRow& row = rowOf(sound);
    if (row.channel < 0)
        return;
    for (int voice = 0; voice < row.voices; ++voice)
        each(row.channel + voice);
}

} // namespace

bool MixerSoundPlayer::open(const std::string& folder) {
    // Marked as not loaded before the device is tried: GameSound keeps the player even when open
    // fails, and a leftover 0 could pass for a real handle.
    for (int& handle : handles)
        handle = -1;
    if (!mixer.open(kRate, 2, kBufferFrames, kMixChannels, kOwnChannels))
        return false;
    std::string failed;
    for (const SoundRow& row : kSoundTable) {
        const int i = static_cast<int>(row.sound);
        std::string path = folder + row.file;
        handles[i] = mixer.load(path);
        // A missing file does not end the loop; its handle stays negative, the other sounds load,
        // and open still returns true.
        if (handles[i] < 0)
            failed += (failed.empty() ? "" : ", ") + path;
        else
            mixer.setVolume(handles[i], row.volume);
    }
    for (Sound sound : {Sound::Ping, Sound::DecoyPing})
        eachChannel(sound, [&](int channel) { mixer.setPan(channel, 1.0, kTorpedoRightGain); });
    // One line for all of them, so a missing folder does not flood the console.
    if (!failed.empty())
        std::fprintf(stderr, "Sound files failed to load: %s\n", failed.c_str());
    return true;
}

void MixerSoundPlayer::close() {
    mixer.close();
}

void MixerSoundPlayer::play(Sound sound) {
    const SoundRow& row = rowOf(sound);
    int channel = row.channel;
    if (channel >= 0 && row.voices > 1) {
        // Sounds sharing the voices share the turns, so none cuts another.
        int& next = nextVoice[row.channel];
        // With 3 voices, successive plays use offsets 0, 1, 2, then 0 again.
        channel += next;
        next = (next + 1) % row.voices;
    }
    mixer.play(handles[static_cast<int>(sound)], channel);
}

void MixerSoundPlayer::loop(Sound sound) {
    // Only the first channel is looked at, and a loop already running there is left to go on
    // rather than started over.
    int channel = rowOf(sound).channel;
    if (channel < 0 || mixer.playing(channel))
        return;
    mixer.loop(handles[static_cast<int>(sound)], channel);
}

void MixerSoundPlayer::stop(Sound sound) {
    eachChannel(sound, [&](int channel) { mixer.stop(channel); });
}

void MixerSoundPlayer::pause(Sound sound) {
    eachChannel(sound, [&](int channel) { mixer.pause(channel); });
}

void MixerSoundPlayer::resume(Sound sound) {
    eachChannel(sound, [&](int channel) { mixer.resume(channel); });
}

void MixerSoundPlayer::setMuted(bool muted) {
    mixer.setMuted(muted);
}

// Gains are set by handle, apart from the table volumes given in open, so a change of level leaves
// the balance between sounds as it was.
void MixerSoundPlayer::setLevels(double music, double effects) {
    for (const SoundRow& row : kSoundTable)
        mixer.setGain(handles[static_cast<int>(row.sound)], isMusic(row.sound) ? music : effects);
}

void MixerSoundPlayer::service() {
    mixer.service();
}

bool MixerSoundPlayer::isSettled() const {
    return mixer.isSettled();
}
