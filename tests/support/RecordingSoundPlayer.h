/*
 * Stands in for a real sound player and makes no sound. The five sound requests append to one log,
 * while mute and gains only overwrite the last value given. Tests read the log or count in it, and
 * set by hand the answer to the question whether the player has settled.
 */
#pragma once
// Records what the game asks of its sound player, in order.
#include <algorithm>
#include <string>
#include <vector>

#include "ISoundPlayer.h"

class RecordingSoundPlayer final : public ISoundPlayer {
  public:
    enum class Request { Play, Loop, Stop, Pause, Resume };
    struct Entry {
        Request request;
        Sound sound;
    };

    void play(Sound s) override { log.push_back({Request::Play, s}); }
    void loop(Sound s) override { log.push_back({Request::Loop, s}); }
    void stop(Sound s) override { log.push_back({Request::Stop, s}); }
    void pause(Sound s) override { log.push_back({Request::Pause, s}); }
    void resume(Sound s) override { log.push_back({Request::Resume, s}); }
    void setMuted(bool m) override { muted = m; }
    bool isSettled() const override { return settled; }
    void setLevels(double musicGain, double effectsGain) override {
        music = musicGain;
        effects = effectsGain;
    }

    // Matches request and sound together, so looping a sound does not add to its plays.
    int count(Request request, Sound sound) const {
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const Entry& e) {
            return e.request == request && e.sound == sound;
        }));
    }
    int plays(Sound sound) const { return count(Request::Play, sound); }
    // Empties only the log; muted, settled and the gains keep their values.
    void clear() { log.clear(); }

    std::vector<Entry> log;
    bool muted = false;
    // What isSettled answers: false stands for a glide under way.
    bool settled = true;
    // The gains last asked for.
    double music = 1.0;
    double effects = 1.0;
};
