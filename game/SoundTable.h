#pragma once
#include <iterator>

#include "Sound.h"

// One row a sound: its file in the sounds folder, the channel it owns
// (-1: any free effect channel), how many channels in a row it takes turns
// on, so a sound restarted while it still rings is not cut, and its volume
// of 128. Loops sit well under the effects; the limiter after the mix catches the
// rare moments many sounds peak together.
struct SoundRow {
    Sound sound;
    const char* file;
    int channel;
    int voices;
    int volume;
};

// Channels 0 to 8 belong to the sounds that are paused, resumed or stopped.
inline constexpr int kOwnChannels = 9;
inline constexpr int kMixChannels = 20;

// The pings come at most every 160 ms and ring 600 ms: four voices.
inline constexpr SoundRow kSoundTable[] = {
    {Sound::Coin, "coin.wav", -1, 1, 112},
    {Sound::Fuel, "fuel.wav", -1, 1, 112},
    {Sound::Milestone, "tick.wav", -1, 1, 112},
    {Sound::Flare, "flare.wav", 6, 1, 64},
    {Sound::Ping, "ping.wav", 2, 4, 88},
    {Sound::MineBoom, "mine.wav", -1, 1, 80},
    {Sound::Crash, "crash.wav", -1, 1, 128},
    {Sound::OutOfFuel, "out-of-fuel.wav", -1, 1, 120},
    {Sound::FuelLow, "fuel-low.wav", 7, 1, 80},
    {Sound::MenuBlip, "blip-menu.wav", -1, 1, 72},
    {Sound::PauseBlip, "blip-pause.wav", -1, 1, 72},
    {Sound::ResumeBlip, "blip-resume.wav", -1, 1, 72},
    {Sound::RunBed, "run-bed.wav", 0, 1, 48},
    {Sound::MenuBed, "menu-bed.wav", 1, 1, 48},
    {Sound::DecoyPing, "ping-decoy.wav", 2, 4, 72},
    {Sound::RecordSting, "record.wav", -1, 1, 120},
    {Sound::GameOverPhrase, "game-over.wav", 8, 1, 56},
};

// The torpedo comes from behind, on the left: its pings sound louder there.
inline constexpr double kTorpedoRightGain = 0.55;

namespace soundTable {
constexpr bool complete() {
    if (std::size(kSoundTable) != static_cast<size_t>(kSoundCount))
        return false;
    for (int i = 0; i < kSoundCount; ++i) {
        const SoundRow& row = kSoundTable[i];
        if (static_cast<int>(row.sound) != i || row.voices < 1 || row.volume < 0 ||
            row.volume > 128 || row.channel + row.voices > kOwnChannels)
            return false;
    }
    return true;
}
} // namespace soundTable

static_assert(soundTable::complete(), "one row a sound, in the order of Sound, on own channels");

// The music, which the music level sets: the two beds and the game-over
// phrase in the menu's key. Every other sound is an effect.
inline constexpr bool isMusic(Sound sound) {
    return sound == Sound::RunBed || sound == Sound::MenuBed || sound == Sound::GameOverPhrase;
}

inline constexpr const SoundRow& rowOf(Sound sound) {
    return kSoundTable[static_cast<int>(sound)];
}
