#pragma once
#include <functional>

#include "CrashCause.h"
#include "GameConfig.h"
#include "IRunEffects.h"
#include "RunEnding.h"
#include "RunModel.h"

class GameObject;
class Scene;
class SoundDirector;

// The rules of a run: its distance, time and points, what the submarine
// and the torpedo touch and what touching does, and when the run ends.
class RunRules : public IRunEffects {
  public:
    RunRules(Scene& scene, SoundDirector& sound);

    // Told of every ending, as it happens (the game over follows).
    void onEnding(std::function<void(RunEnding)> ended) { endRunHere = std::move(ended); }
    // Told of each coin the submarine takes (its centre) and each distance
    // point, for what the additions show; nothing of the run depends on it.
    void onCoinTaken(std::function<void(int x, int y)> taken) { coinTakenHere = std::move(taken); }
    void onMilestone(std::function<void()> reached) { milestoneHere = std::move(reached); }
    // What the run hit first, once it crashed (None before, and out of fuel).
    CrashCause crashCause() const { return cause; }

    // The run's figures, shown by the status bar and the game-over panel.
    RunModel& run() { return model; }
    const RunModel& run() const { return model; }
    int nextMilestone() const { return milestone; }
    void setNextMilestone(int metres) { milestone = metres; }
    // A new scene.s figures: no run at all, no highscore shown.
    void clearFigures() { model = RunModel{}; }
    // The best on record, shown before any run beats it.
    void showHighscore(int best) { model.highscore = model.best = best; }
    // The highscore shown alone (a daily dive shows its day's best); the
    // best on record stays, and only a run that beats it saves the record.
    void showOnly(int shown) { model.highscore = shown; }
    // A new run's figures: nothing gone, gained or played; the highscore
    // stays, and is the best on record from now on.
    void resetFigures();

    // One step of a run under way, elapsed ms long.
    void playStep(int elapsed);
    // Ends the run: its last point counts for the record.
    void endRun(RunEnding ending);

    bool submarineTouches(GameObject* submarine, GameObject* item);

    // What items do to the run when touched.
    void scorePoints(int points) override;
    void fillTank() override;
    void mineExploded() override;

  private:
    void checkSubmarineCollisions();
    void checkTorpedoCollisions();
    // Tests an object against the current and the next batch of items, both in full.
    bool collideWithItems(GameObject* object);
    bool collideWithList(GameObject* object, GameObject* const* list, int count);
    bool torpedoTouches(GameObject* torpedo, GameObject* item);
    void keepHighscore();

    Scene& scene;
    SoundDirector& sound;
    std::function<void(RunEnding)> endRunHere;
    std::function<void(int, int)> coinTakenHere;
    std::function<void()> milestoneHere;
    CrashCause cause = CrashCause::None;
    RunModel model;
    int milestone = config::run::milestoneMetres;
};
