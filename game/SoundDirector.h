#pragma once
#include <functional>
#include <optional>

#include "GameConfig.h"
#include "GameState.h"
#include "RunEnding.h"
#include "Sound.h"

class GameObject;
class ISoundPlayer;
class Torpedo;

// What the game sounds like: turns the game's events and states into
// requests to a sound player. It only listens; nothing here changes play.
class SoundDirector {
  public:
    void attach(ISoundPlayer* soundPlayer);
    void setMuted(bool mute);
    bool isMuted() const { return muted; }

    // The menu's loop at start-up.
    void begin();
    void stateChanged(GameState from, GameState to);

    void coinCollected();
    void fuelCollected();
    void milestoneReached();
    void flareReleased();
    void mineExploded();
    // The run's points against the record it set out to beat: the sting
    // sounds once, in the pass the points first pass a record of at least 1.
    void scored(int points, int record);
    // The game may end a run more than once in a pass; the last ending
    // is the one shown, so it is the one heard, at the end of the pass.
    void runEnded(RunEnding ending);

    // Once per pass: the torpedo's pings, the low-fuel warning, a pending
    // ending and what follows it on the game-over screen. `elapsed` is
    // game-clock time, `now` the real clock (it runs on game over too).
    // The torpedo may be none.
    void step(int elapsed, int now, bool playing, const Torpedo* torpedo, double fuel);
    // Outside play: milliseconds from now until a step has something to do
    // (0: the next one may, -1: none until an event).
    int quietFor(int now) const;

    // Told at each ping as it falls due, heard or not (the muted see it).
    void onPing(std::function<void()> due) { pingDue = std::move(due); }

    // Milliseconds between pings for a torpedo this far (pixels) from the submarine.
    static int pingInterval(double distance);
    // The gauge's warning level.
    static constexpr double kFuelLow = config::sound::fuelLow;

  private:
    void send(void (ISoundPlayer::*request)(Sound), Sound sound);
    void stopRun();
    void trackTorpedo(int elapsed, const Torpedo* torpedo);
    void followEnding(int now);

    ISoundPlayer* player = nullptr;
    bool muted = false;
    bool fuelWarning = false;
    bool recordHeard = false;
    std::optional<RunEnding> pendingEnding;
    // The game-over screen: when its phrase and then the menu's loop are due.
    bool gameOver = false;
    bool phraseDue = false;
    bool bedDue = false;
    int phraseAt = 0;
    int bedAt = 0;
    // The torpedo and target the pings follow, and time since the last ping.
    const Torpedo* pingedTorpedo = nullptr;
    const GameObject* pingedTarget = nullptr;
    int sincePing = 0;
    std::function<void()> pingDue;
};
