// The run's rules on their own, on a scene built on a plain engine: what
// touching items does, milestones, running dry, and how an ending is told.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BaseEngine.h"
#include "ClassPictures.h"
#include "GameConfig.h"
#include "Harness.h"
#include "RecordingSoundPlayer.h"
#include "RunRules.h"
#include "Scene.h"
#include "SoundDirector.h"
#include "StartedEngineSuite.h"
#include "Submarine.h"
#include "Terrain.h"
#include "WorldProbe.h"

namespace {

// Exercises the run rules by calling them directly and reading back the run's figures, the sounds
// played and the endings reported. Set-up wires one chain: the scene is built on the run that the
// rules hold, the sound director plays into a recording player, and the ending callback appends to
// a list. Tests then set figures or fuel by hand and take single steps, so no real play has to
// lead up to a case.
class RunRulesTest : public StartedEngineSuite {
  protected:
    void SetUp() override {
        scene.build(*engine, rules.run());
        sound.attach(&player);
        rules.onEnding([this](RunEnding ending) { endings.push_back(ending); });
        // Where a run begins, clear of the sea floor.
        scene.submarine()->setPosition(config::submarine::startX, config::submarine::startY);
        scene.nearTerrain()->placeAt(config::terrain::runStartOffset);
    }

    Scene scene;
    SoundDirector sound;
    RecordingSoundPlayer player;
    // Must stay below scene and sound: members are initialised in declaration order, and the rules
    // are constructed from both.
    RunRules rules{scene, sound};
    std::vector<RunEnding> endings;
};

} // namespace

TEST_F(RunRulesTest, ACoinScoresAndAFuelCanFillsTheTankEachWithItsSound) {
    rules.scorePoints(3);
    EXPECT_EQ(rules.run().points, 3);
    EXPECT_EQ(player.plays(Sound::Coin), 1);
    inside(*scene.submarine()).fuel = 12.0;
    rules.fillTank();
    EXPECT_EQ(inside(*scene.submarine()).fuel, config::submarine::fullTank);
    EXPECT_EQ(player.plays(Sound::Fuel), 1);
    rules.mineExploded();
    EXPECT_EQ(player.plays(Sound::MineBoom), 1);
    EXPECT_TRUE(endings.empty());
}

TEST_F(RunRulesTest, EveryMilestoneReachedCountsAlsoSeveralInOneStep) {
    const int metres = config::run::milestoneMetres;
    // Half a metre past the third milestone, so a single step has to count 1, 2 and 3 and leave
    // the fourth as next.
    rules.run().distance = 3.0 * metres + 0.5;
    rules.playStep(0);
    EXPECT_EQ(rules.run().points, 3);
    EXPECT_EQ(rules.nextMilestone(), 4 * metres);
    EXPECT_EQ(player.plays(Sound::Milestone), 3);
    // The shown highscore follows the points the next step.
    rules.playStep(0);
    EXPECT_EQ(rules.run().highscore, 3);
}

TEST_F(RunRulesTest, AStepAddsDistanceAndTimeAndRunningDryEndsTheRun) {
    // Steps are given in milliseconds while playTime is in seconds: 500 becomes 0.5.
    rules.playStep(500);
    EXPECT_GT(rules.run().distance, 0.0);
    EXPECT_DOUBLE_EQ(rules.run().playTime, 0.5);
    EXPECT_TRUE(endings.empty());
    inside(*scene.submarine()).fuel = config::submarine::emptyTank;
    rules.playStep(0);
    // Comparing the whole list also checks that the ending was told exactly once.
    EXPECT_EQ(endings, std::vector<RunEnding>{RunEnding::OutOfFuel});
}

TEST_F(RunRulesTest, AnEndingCountsThePointsOfItsLastStepForTheRecord) {
    rules.run().highscore = 2;
    rules.run().points = 5;
    // No step follows, so endRun itself has to raise the record from 2 to 5.
    rules.endRun(RunEnding::Crashed);
    EXPECT_EQ(rules.run().highscore, 5);
    EXPECT_EQ(endings, std::vector<RunEnding>{RunEnding::Crashed});
}

TEST_F(RunRulesTest, ANewRunStartsFromNothingButKeepsTheHighscore) {
    // In order: distance, points, play time, highscore.
    rules.run() = RunModel{12.0, 4, 9.0, 7};
    rules.setNextMilestone(3 * config::run::milestoneMetres);
    rules.resetFigures();
    EXPECT_EQ(rules.run().distance, 0.0);
    EXPECT_EQ(rules.run().points, 0);
    EXPECT_EQ(rules.run().playTime, 0.0);
    EXPECT_EQ(rules.run().highscore, 7);
    EXPECT_EQ(rules.nextMilestone(), config::run::milestoneMetres);
}
