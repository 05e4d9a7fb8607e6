#pragma once
#include <array>

// Which prompt a new player sees, pass by pass: each at the moment it
// matters, one at a time, and each retired for good by the player's own
// action (steering, a fuel can taken, a flare against the torpedo, a rising
// mine left behind).
class PromptCoach {
  public:
    enum class Prompt { None, Steer, Fuel, Torpedo, Mines };
    static constexpr int promptCount = 4;

    // What the run shows this pass.
    struct Situation {
        // A torpedo after the submarine, still behind it.
        bool torpedoBehind = false;
        // A rising mine on screen, not yet behind the submarine.
        bool risingMineAhead = false;
        double fuel = 100.0;
    };
    // What the player did this pass.
    struct Deeds {
        bool steered = false;
        bool flareReleased = false;
        bool fuelTaken = false;
        bool minePassed = false;
    };

    // A run begins: prompts this run only when active.
    void beginRun(bool active);
    void endRun() {
        shown = Prompt::None;
        running = false;
    }
    // One pass of a run, elapsed game-clock ms long; gives the prompt shown.
    Prompt step(int elapsed, const Situation& now, const Deeds& done);

    Prompt current() const { return shown; }
    bool isRetired(Prompt prompt) const;
    bool allRetired() const;
    // Every prompt retired, as a veteran (nothing shown any more).
    void retireAll();
    // Which are retired, a bit each (Steer 1, Fuel 2, Torpedo 4, Mines 8),
    // to keep them from one program run to the next.
    int learnt() const;
    void learn(int bits);

    // A prompt holds the stage at least this long, unless done.
    static constexpr int holdMs = 1500;
    // Fuel is worth a word once this low.
    static constexpr double fuelWorthTelling = 80.0;

  private:
    bool wanted(Prompt prompt, const Situation& now) const;

    std::array<bool, promptCount> retired{};
    bool active = false;
    bool running = false;
    Prompt shown = Prompt::None;
    int shownFor = 0;
};
