/*
 * Pairs the director, which decides what to play, with the player that sounds it. open attaches a
 * player at once or leaves that to openDevice; levels set in between are kept and handed over when
 * the device opens. close undoes the pairing.
 */
#include "GameSound.h"

#include <algorithm>
#include <cmath>

#include "MixerSoundPlayer.h"
#include "SettingsTable.h"

void GameSound::open(bool soundOn, bool deviceLater) {
    devicePending = deviceLater && !muteThisRun;
    if (!player && !muteThisRun && !devicePending) {
        auto mixer = std::make_unique<MixerSoundPlayer>();
        mixer->open(folder);
        player = std::move(mixer);
    }
    sounds.setMuted(muteThisRun || !soundOn);
    if (devicePending)
        return;
    if (player)
        player->setLevels(gainOf(music), gainOf(effects));
    sounds.attach(player.get());
    sounds.begin();
}

void GameSound::openDevice(GameState state) {
    if (!devicePending)
        return;
    devicePending = false;
    if (!player) {
        auto mixer = std::make_unique<MixerSoundPlayer>();
        mixer->open(folder);
        player = std::move(mixer);
    }
    player->setLevels(gainOf(music), gainOf(effects));
    // Muted or not as the player has chosen meanwhile.
    sounds.attach(player.get());
    sounds.begin();
    if (state != GameState::Menu)
        sounds.stateChanged(GameState::Menu, state);
}

void GameSound::close() {
    // The director holds a bare pointer to the player, so it is detached before reset frees what
    // it points to.
    sounds.attach(nullptr);
    player.reset();
}

bool GameSound::toggle() {
    sounds.setMuted(!sounds.isMuted());
    return !sounds.isMuted();
}

void GameSound::setLevels(int musicLevel, int effectsLevel) {
    music = std::clamp(musicLevel, 0, 100);
    effects = std::clamp(effectsLevel, 0, 100);
    if (player)
        player->setLevels(gainOf(music), gainOf(effects));
}

double GameSound::gainOf(int level) {
    if (level <= 0)
        return 0.0;
    // With levels in tens, 50 is 5 steps below 100: 5 * 4 dB = 20 dB down, a gain of 0.1.
    const double steps = (100 - std::min(level, 100)) / double(SettingsTable::levelStep);
    return std::pow(10.0, -steps * decibelsPerStep / 20.0);
}
