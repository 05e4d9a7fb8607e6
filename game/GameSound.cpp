#include "GameSound.h"

#include "MixerSoundPlayer.h"

void GameSound::open(bool soundOn) {
    if (!player && !muteThisRun) {
        auto mixer = std::make_unique<MixerSoundPlayer>();
        mixer->open(folder);
        player = std::move(mixer);
    }
    sounds.setMuted(muteThisRun || !soundOn);
    sounds.attach(player.get());
    sounds.begin();
}

void GameSound::close() {
    sounds.attach(nullptr);
    player.reset();
}

bool GameSound::toggle() {
    sounds.setMuted(!sounds.isMuted());
    return !sounds.isMuted();
}
