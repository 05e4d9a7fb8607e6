#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Action.h"
#include "AdditionSettings.h"
#include "CrashCause.h"
#include "GameState.h"
#include "PromptCoach.h"
#include "RunEnding.h"

class BaseEngine;
class CrashBurst;
class DisplayableObject;
class HelpTipsBox;
class IPanelText;
class ISteering;
class PanelLines;
class PromptBanner;
class RunRules;
class Scene;
class ScorePops;
class TorpedoWarning;
struct RunModel;

// The additions that teach a new player and show every event: the prompts
// of the first runs, the torpedo's edge warning, the burst at a crash, the
// game-over panel's cause and record lines, "+1" at each point, the pause
// panel's exits and the help's tips. Its objects are its own, listed after
// the scene's; it only watches the run and never draws from the game's
// generator, so with the additions off (Classic) the game is as it was.
class FirstMinute {
  public:
    // What it is handed at wiring: the scene it watches, the steering the
    // player holds, the panels' text, the bindings' label of an action, and where its counter
    // of prompted runs is saved.
    struct Wiring {
        Scene* scene = nullptr;
        const ISteering* steering = nullptr;
        // What the help's tips box measures and names keys with.
        IPanelText* text = nullptr;
        std::function<std::string(Action)> label;
        std::function<void(int promptRuns)> savePromptRuns;
        std::function<void(int learnt)> saveLearnt;
    };

    FirstMinute();
    ~FirstMinute();
    FirstMinute(const FirstMinute&) = delete;
    FirstMinute& operator=(const FirstMinute&) = delete;

    void wire(Wiring wiring) { wired = std::move(wiring); }
    void configure(const AdditionSettings& chosen);
    const AdditionSettings& settings() const { return chosen; }
    // Makes its objects on engine, after the scene's.
    void build(BaseEngine& engine);
    void release();

    // Its objects added to a state's list (the game-over panel held back
    // while the submarine bursts).
    void adjustList(std::vector<DisplayableObject*>& list, GameState state) const;

    // A run begins (from the menu, a restart, or the pause's exits); best
    // is the record it sets out to beat.
    void runBegan(int best);
    // A run ends, as it is shown: how, what it hit, the record it set out to
    // beat; now is the real tick.
    void runEnded(RunEnding ending, CrashCause cause, const RunModel& run, int best, int now);
    // A run left from the pause (restart or menu).
    void runLeft();
    void coinTaken(int x, int y);
    void milestoneReached();
    void pinged();
    // What the board said of a dive sent: a line at the game-over panel's
    // foot, until the next run ends.
    void boardSaid(const std::string& line);
    void flareReleased() { flareThisPass = true; }
    // A touch steered: the prompts speak of the touch controls from now on.
    void touchSeen() { touch = true; }

    // Once a pass, before the objects move: elapsed game-clock ms, the real
    // tick. True when the list must be made again (the burst is over).
    bool pass(GameState state, int elapsed, int now);
    // Something moves although the game clock stands still (the burst).
    bool isAnimating(int now) const;
    // Passes are wanted, input or not: the burst plays, or its panel is due.
    bool wantsPasses() const { return burstListed; }

    // What the tests and the tools read.
    PromptCoach::Prompt prompt() const { return coach.current(); }
    std::string promptText(PromptCoach::Prompt prompt) const;
    const PromptBanner* banner() const { return bannerObject; }
    const TorpedoWarning* warning() const { return warningObject; }
    const CrashBurst* burst() const { return burstObject; }
    const PanelLines* endLines() const { return endObject; }
    const PanelLines* pauseLines() const { return pauseObject; }
    const ScorePops* pops() const { return popsObject; }
    bool promptsThisRun() const { return promptsActive; }
    PromptCoach& prompts() { return coach; }

  private:
    PromptCoach::Situation look() const;
    // Reduced motion for the objects that move besides the burst.
    void keepStill();

    AdditionSettings chosen = AdditionSettings::classicOnly();
    Wiring wired;
    PromptCoach coach;
    bool promptsActive = false;
    bool touch = false;
    bool flareThisPass = false;
    double lastFuel = 100.0;
    const void* passedMine = nullptr;

    std::vector<std::unique_ptr<DisplayableObject>> owned;
    PromptBanner* bannerObject = nullptr;
    TorpedoWarning* warningObject = nullptr;
    CrashBurst* burstObject = nullptr;
    ScorePops* popsObject = nullptr;
    PanelLines* endObject = nullptr;
    PanelLines* pauseObject = nullptr;
    HelpTipsBox* tipsObject = nullptr;
    DisplayableObject* crashedPanel = nullptr;
    bool burstListed = false;
};
