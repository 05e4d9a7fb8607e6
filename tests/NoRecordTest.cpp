// Without a usable place for the record (an empty highscorePath) the game
// plays as usual and neither reads nor writes a log anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "GameProbe.h"
#include "Harness.h"
#include "MyProjectMain.h"
#include "Random.h"
#include "StatusBar.h"

namespace fs = std::filesystem;

namespace {
constexpr int kP = config::keys::play;
constexpr int kR = config::keys::restart;

void tap(MyProjectMain& game, int sym) {
    harness::pushKeyDown(sym);
    harness::advance(16);
    game.runPass();
    harness::pushKeyUp(sym);
    harness::advance(16);
    game.runPass();
}
} // namespace

TEST(NoRecord, ARecordRunWritesNothing) {
    harness::initVideo();
    harness::useControlledClock();
    harness::setTicks(1000);
    harness::drainEvents();
    Random::seed(5);
    MyProjectMain game;
    game.setHighscorePath("");
    ASSERT_EQ(game.start("Fathomdrift", 1100, 750, "../resources/NotoSans-Regular.ttf", 20), 0);
    EXPECT_EQ(inside(game).rules.run().best, 0);

    // Run from an empty folder: a write to a path built from "" would land here.
    const fs::path previous = fs::current_path();
    const fs::path empty = harness::tempPath("cwd");
    fs::create_directories(empty);
    fs::current_path(empty);

    tap(game, kP);
    ASSERT_EQ(inside(game).flow.state(), GameState::Playing);
    inside(game).rules.run().points = 5;
    inside(game).rules.run().distance = 600;
    inside(game).rules.setNextMilestone(100000);
    harness::advance(16);
    game.runPass();
    ASSERT_EQ(inside(game).rules.run().highscore, 5);
    tap(game, kP);
    EXPECT_EQ(inside(game).flow.state(), GameState::Paused);
    tap(game, kP);
    inside(game).rules.endRun(RunEnding::Crashed);
    tap(game, kR);
    EXPECT_EQ(inside(game).flow.state(), GameState::Playing);

    fs::current_path(previous);
    EXPECT_TRUE(fs::is_empty(empty));
    game.shutDown();
}
