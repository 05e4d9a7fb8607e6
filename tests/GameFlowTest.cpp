// The state flow on its own, wired to its collaborators on a plain engine
// with a hand-held tick count: what each action does in each state, the
// clock stopping and starting with a run, and the keys panel.
#include <gtest/gtest.h>

#include <memory>

#include "BaseEngine.h"
#include "ClassPictures.h"
#include "CrashedDialogBox.h"
#include "GameClock.h"
#include "GameConfig.h"
#include "GameFlow.h"
#include "GameSound.h"
#include "Harness.h"
#include "InputMap.h"
#include "KeysDialogBox.h"
#include "RecordKeeper.h"
#include "RecordingSoundPlayer.h"
#include "RunRules.h"
#include "Scene.h"
#include "StartedEngineSuite.h"
#include "Submarine.h"
#include "Terrain.h"
#include "WorldProbe.h"

namespace {

// Sends actions and keys straight to GameFlow and reads the results from its collaborators. The
// host callbacks stand in for the application: the tick comes from a field the tests set by hand,
// and redraws, relists and quitting are only noted. A run's ending travels from the rules through
// the callback set in SetUp to the flow, which changes state and stops the clock. Every test
// starts in the menu and has to play its way to the state it needs.
class GameFlowTest : public StartedEngineSuite {
  protected:
    void SetUp() override {
        records.setPath(""); // nothing kept on disk
        auto recorder = std::make_unique<RecordingSoundPlayer>();
        // The raw pointer is taken before the move, since the sound owns the player afterwards and
        // the tests still read its record.
        player = recorder.get();
        sound.usePlayer(std::move(recorder));
        sound.open(true);
        scene.build(*engine, rules.run());
        // Without this link rules.endRun would not reach the flow, and the tests that end a run
        // would never see GameOver.
        rules.onEnding([this](RunEnding ending) { flow.endRun(ending); });
    }

    int tick = 1000;
    int redraws = 0;
    int relists = 0;
    bool quit = false;
    RecordKeeper records;
    GameSound sound;
    RecordingSoundPlayer* player = nullptr;
    Scene scene;
    GameClock clock;
    // Members are built in the order they are declared, so the scene and the sound must stand
    // above the rules that use them.
    RunRules rules{scene, sound.director()};
    InputMap inputMap;
    // Declared last because it is built from the members above; it is also destroyed first, while
    // they still exist.
    GameFlow flow{*engine,
                  GameFlow::Host{[this] { return tick; }, [this](bool) { ++redraws; },
                                 [this] { quit = true; }, [this] { ++relists; }},
                  scene,
                  rules,
                  clock,
                  records,
                  sound,
                  inputMap};
};

} // namespace

TEST_F(GameFlowTest, PlayFromTheMenuStartsAFreshRunAtTheStart) {
    rules.run().points = 4;
    rules.run().highscore = 6;
    // Moves the submarine off its start, so the position check below cannot pass unless the run
    // put it back.
    scene.submarine()->setPosition(500, 500);
    flow.onAction(Action::Play);
    EXPECT_EQ(flow.state(), GameState::Playing);
    EXPECT_EQ(rules.run().points, 0);
    // A new run's best begins at the highscore of 6, while the points drop from 4 to 0.
    EXPECT_EQ(rules.run().best, 6);
    EXPECT_EQ(scene.submarine()->getX(), config::submarine::startX);
    EXPECT_EQ(inside(*scene.nearTerrain()).offset, config::terrain::runStartOffset);
    EXPECT_FALSE(inside(*scene.submarine()).frozen);
    EXPECT_GT(relists, 0);
    EXPECT_GT(redraws, 0);
}

TEST_F(GameFlowTest, APauseStopsTheClockAndResumingStartsItAgain) {
    flow.onAction(Action::Play);
    tick = 2000;
    flow.onAction(Action::Play);
    EXPECT_EQ(flow.state(), GameState::Paused);
    EXPECT_TRUE(clock.isFrozen());
    tick = 9000;
    EXPECT_EQ(clock.read(tick), 2000);
    flow.onAction(Action::Play);
    EXPECT_EQ(flow.state(), GameState::Playing);
    EXPECT_FALSE(clock.isFrozen());
    // The pause lasted from 2000 to 9000, so 7000 is taken off: 9016 reads as 2016, 16 after the
    // stop.
    EXPECT_EQ(clock.read(9016), 2016);
}

TEST_F(GameFlowTest, PausingOutsideARunDoesNothing) {
    // Called directly, because the Play action would start a run from the menu instead of pausing.
    flow.pauseRun();
    EXPECT_EQ(flow.state(), GameState::Menu);
    flow.onAction(Action::Help);
    flow.pauseRun();
    EXPECT_EQ(flow.state(), GameState::Help);
    EXPECT_FALSE(clock.isFrozen());
    flow.onAction(Action::Help);
    flow.onAction(Action::Play);
    rules.endRun(RunEnding::Crashed);
    flow.pauseRun();
    EXPECT_EQ(flow.state(), GameState::GameOver);
}

TEST_F(GameFlowTest, AnEndingShowsHowTheRunEndedAndStopsTheClock) {
    struct Case {
        RunEnding ending;
        const char* title;
    };
    // Both endings run on one flow, so each round must finish in the menu for the next Play to
    // start a run.
    for (const Case& c :
         {Case{RunEnding::OutOfFuel, "OUT OF FUEL"}, Case{RunEnding::Crashed, "CRASHED"}}) {
        flow.onAction(Action::Play);
        rules.endRun(c.ending);
        EXPECT_EQ(flow.state(), GameState::GameOver);
        EXPECT_STREQ(scene.crashedDialog()->shownTitle(), c.title);
        EXPECT_TRUE(clock.isFrozen());
        // R plays again from the start, the clock running.
        flow.onAction(Action::Restart);
        EXPECT_EQ(flow.state(), GameState::Playing);
        EXPECT_FALSE(clock.isFrozen());
        // Two Plays pause and resume, so the second ending falls on a run that has been stopped
        // once.
        flow.onAction(Action::Play);
        flow.onAction(Action::Play);
        rules.endRun(c.ending);
        flow.onAction(Action::Menu);
        EXPECT_EQ(flow.state(), GameState::Menu);
    }
}

TEST_F(GameFlowTest, QuitEndsTheGameExceptOnTheKeysPanel) {
    flow.onAction(Action::Keys);
    flow.onAction(Action::Quit);
    EXPECT_FALSE(quit);
    // Escape arrives as a raw key and closes the panel; from the menu, Quit then works.
    flow.onKey(SDLK_ESCAPE);
    EXPECT_EQ(flow.state(), GameState::Menu);
    flow.onAction(Action::Quit);
    EXPECT_TRUE(quit);
}

TEST_F(GameFlowTest, TheKeysPanelMovesRoundItsRowsAndTakesANewKey) {
    flow.onAction(Action::Help);
    flow.onAction(Action::Keys);
    ASSERT_EQ(flow.state(), GameState::Keys);
    KeysDialogBox& panel = *scene.keysDialog();
    EXPECT_EQ(panel.selectedRow(), 0);
    // Up from row 0 wraps to the last row and Down wraps back to 0. Five more Downs reach row 5,
    // which holds Flare.
    flow.onAction(Action::Up);
    EXPECT_EQ(panel.selectedRow(), KeysDialogBox::rowCount - 1);
    flow.onAction(Action::Down);
    for (int i = 0; i < 5; ++i)
        flow.onAction(Action::Down);
    ASSERT_EQ(panel.selectedAction(), Action::Flare);
    flow.onKey(SDLK_RETURN);
    EXPECT_TRUE(panel.isCapturing());
    flow.onKey(SDLK_g);
    EXPECT_FALSE(panel.isCapturing());
    EXPECT_EQ(panel.said(), "Flare is now G");
    EXPECT_EQ(inputMap.keyOf(Action::Flare), SDLK_g);
    // A key another action holds is refused, and the panel still waits.
    flow.onAction(Action::Flare);
    // The Flare action just before sets the panel waiting for a key again.
    flow.onKey(inputMap.keyOf(Action::Play));
    EXPECT_TRUE(panel.isCapturing());
    // rfind with position 0 tests only the start of the string, so the reason after the prefix is
    // left open.
    EXPECT_EQ(panel.said().rfind("Refused: ", 0), 0u);
    // While a key is awaited, Escape only cancels the wait and the panel stays open; it takes a
    // second one to leave.
    flow.onKey(SDLK_ESCAPE);
    EXPECT_EQ(panel.said(), "Unchanged");
    // Escape goes back where the panel was opened from.
    flow.onKey(SDLK_ESCAPE);
    EXPECT_EQ(flow.state(), GameState::Help);
}

TEST_F(GameFlowTest, AChangeOfStateIsHeard) {
    // Drops whatever was requested during setup, so the counts cover only the actions below.
    player->clear();
    flow.onAction(Action::Play);
    EXPECT_EQ(player->count(RecordingSoundPlayer::Request::Loop, Sound::RunBed), 1);
    flow.onAction(Action::Play);
    EXPECT_EQ(player->plays(Sound::PauseBlip), 1);
    flow.onAction(Action::Play);
    EXPECT_EQ(player->plays(Sound::ResumeBlip), 1);
}
