/*
 * Turns state changes, game events and a regular look at the torpedo and the fuel into requests to
 * a sound player that may be absent. stateChanged handles the beds and stops, pauses or resumes a
 * run's sounds as a group; step drives what depends on time. A run's end arrives in two halves:
 * runEnded stores how it ended and the GameOver state sets gameOver. Both must be in place by the
 * same step, because followEnding uses up the stored ending and schedules the phrase and the menu
 * loop only if gameOver is set.
 */
#include "SoundDirector.h"

#include <algorithm>
#include <cmath>

#include "ISoundPlayer.h"
#include "ObjectKind.h"
#include "StateTable.h"
#include "Torpedo.h"

namespace {
// The loops and pings of a run: paused and resumed together.
constexpr Sound kRunSounds[] = {Sound::RunBed, Sound::FuelLow, Sound::Ping, Sound::DecoyPing,
                                Sound::Flare};
} // namespace

// The mute choice is kept here, so a player attached later starts with it. Null is allowed: send
// then drops the requests while the timers and flags go on working.
void SoundDirector::attach(ISoundPlayer* soundPlayer) {
    player = soundPlayer;
    if (player)
        player->setMuted(muted);
}

void SoundDirector::setMuted(bool mute) {
    muted = mute;
    if (player)
        player->setMuted(muted);
}

void SoundDirector::send(void (ISoundPlayer::*request)(Sound), Sound sound) {
    if (player)
        (player->*request)(sound);
}

void SoundDirector::begin() {
    send(&ISoundPlayer::loop, Sound::MenuBed);
}

void SoundDirector::stopRun() {
    for (Sound sound : kRunSounds)
        send(&ISoundPlayer::stop, sound);
    // With the loop stopped the flag must fall too; left true, a next run already low on fuel
    // would see no change in step and stay without its warning.
    fuelWarning = false;
    // Forgetting the torpedo makes the next one count as new, even if it is allocated at the same
    // address.
    pingedTorpedo = nullptr;
    pingedTarget = nullptr;
    sincePing = 0;
}

void SoundDirector::stateChanged(GameState from, GameState to) {
    if (from == to)
        return;
    const SoundBed left = StateTable::row(from).sound;
    if (left == SoundBed::GameOver) {
        // Cancels a phrase or menu loop still waiting, so neither starts in the state that
        // follows.
        gameOver = phraseDue = bedDue = false;
        send(&ISoundPlayer::stop, Sound::GameOverPhrase);
    }
    switch (StateTable::row(to).sound) {
    case SoundBed::Menu:
        stopRun();
        send(&ISoundPlayer::play, Sound::MenuBlip);
        send(&ISoundPlayer::loop, Sound::MenuBed);
        break;
    case SoundBed::Blip:
        send(&ISoundPlayer::play, Sound::MenuBlip);
        break;
    case SoundBed::Run:
        // Only a return from a paused state continues the run. Any other way in starts afresh: old
        // sounds stopped, the record sting armed again and the menu loop replaced by the run's.
        if (left == SoundBed::Paused) {
            for (Sound sound : kRunSounds)
                send(&ISoundPlayer::resume, sound);
            send(&ISoundPlayer::play, Sound::ResumeBlip);
        } else {
            stopRun();
            recordHeard = false;
            send(&ISoundPlayer::stop, Sound::MenuBed);
            send(&ISoundPlayer::play, Sound::MenuBlip);
            send(&ISoundPlayer::loop, Sound::RunBed);
        }
        break;
    case SoundBed::Paused:
        for (Sound sound : kRunSounds)
            send(&ISoundPlayer::pause, sound);
        send(&ISoundPlayer::play, Sound::PauseBlip);
        break;
    case SoundBed::GameOver:
        // Only silences the run here; the ending's own sound and what follows it come from
        // followEnding.
        stopRun();
        gameOver = true;
        break;
    }
}

void SoundDirector::coinCollected() {
    send(&ISoundPlayer::play, Sound::Coin);
}

void SoundDirector::fuelCollected() {
    send(&ISoundPlayer::play, Sound::Fuel);
}

void SoundDirector::milestoneReached() {
    send(&ISoundPlayer::play, Sound::Milestone);
}

void SoundDirector::flareReleased() {
    send(&ISoundPlayer::play, Sound::Flare);
}

void SoundDirector::mineExploded() {
    send(&ISoundPlayer::play, Sound::MineBoom);
}

// Sounds once a run, on the first score above the record: with a record of 50, 50 points stay
// silent, 51 play the sting, and later scores are ignored until a new run resets recordHeard.
void SoundDirector::scored(int points, int record) {
    // A first run against no record at all passes nothing worth a fanfare.
    if (recordHeard || record < 1 || points <= record)
        return;
    recordHeard = true;
    send(&ISoundPlayer::play, Sound::RecordSting);
}

void SoundDirector::runEnded(RunEnding ending) {
    pendingEnding = ending;
}

// The interval grows in proportion to the distance and is held between the fastest and slowest
// ping.
int SoundDirector::pingInterval(double distance) {
    // A ping a second and a half apart far off, racing toward six a second
    // just before impact.
    return std::clamp(static_cast<int>(distance * config::sound::pingPerPixel),
                      config::sound::fastestPing, config::sound::slowestPing);
}

// Called each step while playing. The remembered pointers are only compared, never followed, so
// they need not outlive their objects.
void SoundDirector::trackTorpedo(int elapsed, const Torpedo* torpedo) {
    if (!torpedo || !torpedo->visible || !torpedo->target) {
        if (pingedTorpedo)
            send(&ISoundPlayer::stop, Sound::Ping);
        pingedTorpedo = nullptr;
        pingedTarget = nullptr;
        return;
    }
    const GameObject* target = torpedo->target;
    // Distance is measured from the middle of the image's right edge, the nose, to the target's
    // centre.
    double noseX = torpedo->x + Torpedo::image.width();
    double noseY = torpedo->y + Torpedo::image.height() / 2.0;
    double centreX = target->centreX();
    double centreY = target->centreY();
    // Past its target it is no longer closing in: the pings end there.
    if (centreX <= noseX) {
        pingedTorpedo = nullptr;
        pingedTarget = nullptr;
        return;
    }
    // Fooled by a flare it is no threat: a slow ping in another voice. Only
    // a torpedo after the submarine quickens as it closes in.
    const bool decoyed = target->kind == ObjectKind::Flare;
    int interval = decoyed ? config::sound::decoyPing
                           : pingInterval(std::hypot(centreX - noseX, centreY - noseY));
    // A new torpedo, or one turned to a new target, pings at once.
    if (torpedo != pingedTorpedo || target != pingedTarget) {
        pingedTorpedo = torpedo;
        pingedTarget = target;
        // Starting at a full interval makes the test below pass in this same step.
        sincePing = interval;
    } else {
        sincePing += elapsed;
    }
    if (sincePing >= interval) {
        // Set to zero rather than reduced by the interval, so one long step gives one ping and not
        // a burst of overdue ones.
        sincePing = 0;
        if (pingDue)
            pingDue();
        send(&ISoundPlayer::play, decoyed ? Sound::DecoyPing : Sound::Ping);
    }
}

void SoundDirector::followEnding(int now) {
    if (pendingEnding) {
        const bool dry = *pendingEnding == RunEnding::OutOfFuel;
        send(&ISoundPlayer::play, dry ? Sound::OutOfFuel : Sound::Crash);
        pendingEnding.reset();
        // The bed is timed from the phrase, not from now. If a late step finds both due, the
        // phrase is still requested first.
        if (gameOver) {
            // The phrase once the ending has mostly rung out, then the menu's loop.
            phraseDue = bedDue = true;
            phraseAt =
                now + (dry ? config::sound::phraseAfterOutOfFuel : config::sound::phraseAfterCrash);
            bedAt = phraseAt + config::sound::bedAfterPhrase;
        }
    }
    if (!gameOver)
        return;
    // Compared as a difference, so a clock that wraps does not stall them.
    auto reached = [now](int at) {
        // With at = 2147483647 and now wrapped to -2147483648, the unsigned difference is 1 and
        // the time counts as reached, where now >= at would be false. This holds while the two lie
        // less than half the int range apart.
        return static_cast<int>(static_cast<unsigned>(now) - static_cast<unsigned>(at)) >= 0;
    };
    if (phraseDue && reached(phraseAt)) {
        phraseDue = false;
        send(&ISoundPlayer::play, Sound::GameOverPhrase);
    }
    if (bedDue && reached(bedAt)) {
        bedDue = false;
        send(&ISoundPlayer::loop, Sound::MenuBed);
    }
}

// Tells how long step has no timed sound to start: 0 means it is needed now, -1 that nothing is
// scheduled. An unplayed ending or an unsettled player gives 0. With the phrase 300 away and the
// bed 2000, the answer is 300.
int SoundDirector::quietFor(int now) const {
    if (pendingEnding || (player && !player->isSettled()))
        return 0;
    int quiet = -1;
    auto until = [&](bool due, int at) {
        if (!due)
            return;
        const int left = static_cast<int>(static_cast<unsigned>(at) - static_cast<unsigned>(now));
        // A negative quiet means no time has been taken yet, so an overdue time is raised to 0 to
        // keep it from reading as "nothing scheduled".
        quiet = std::max(0, quiet < 0 ? left : std::min(quiet, left));
    };
    if (gameOver) {
        until(phraseDue, phraseAt);
        until(bedDue, bedAt);
    }
    return quiet;
}

void SoundDirector::step(int elapsed, int now, bool playing, const Torpedo* torpedo, double fuel) {
    if (player)
        player->service();
    // Runs before the playing test, since the ending's sounds fall due when play is already over.
    followEnding(now);
    if (!playing)
        return;
    trackTorpedo(elapsed, torpedo);
    bool low = fuel < kFuelLow;
    // Acts only when the fuel crosses the limit, so the loop is not requested again every step.
    // Fuel exactly at kFuelLow is not low.
    if (low != fuelWarning) {
        fuelWarning = low;
        send(low ? &ISoundPlayer::loop : &ISoundPlayer::stop, Sound::FuelLow);
    }
}
