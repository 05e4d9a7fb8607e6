// Quitting mid-run keeps a beaten record; losing the window's focus pauses
// a run as P would. Driven headless through pushed events on a controlled
// clock, with a private highscore log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Files.h"
#include "GameHarness.h"
#include "PausedDialogBox.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "WorldProbe.h"

namespace {

constexpr int kEscape = config::keys::quit;
constexpr int kH = config::keys::help;
constexpr int kP = config::keys::play;

using files::log;
using files::readFile;
using files::writeFile;

const std::string kBefore = log(40, 2, "00:20");

// A session against a record of 2 points, in the given state. A run is
// given the figures wanted, and the pass that lets the shown highscore
// follow the points.
std::unique_ptr<GameSession> sessionIn(const std::string& path, GameState state, int points = 3) {
    writeFile(path, kBefore);
    auto s = std::make_unique<GameSession>(31, path);
    MyProjectMain& g = s->game;
    s->pass(0);
    if (state == GameState::Help) {
        s->tap(kH, 0);
    } else if (state != GameState::Menu) {
        s->tap(kP, 0);
        inside(g).rules.run().points = points;
        inside(g).rules.run().distance = 815.9;
        inside(g).rules.run().playTime = 65.7;
        inside(g).rules.setNextMilestone(100000);
        s->pass(0);
        if (state == GameState::Paused)
            s->tap(kP, 0);
        else if (state == GameState::GameOver)
            inside(g).rules.endRun(RunEnding::Crashed);
    }
    EXPECT_EQ(inside(g).flow.state(), state);
    return s;
}

std::vector<DisplayableObject*> listed(MyProjectMain& g) {
    return g.getObjects();
}

} // namespace

// Every way out of the program, and what the log holds once it has shut down.
TEST(QuitMidRun, TheRecordIsKeptExactlyWhenTheRunBeatsIt) {
    const std::string record = log(815, 3, "01:05");
    const struct {
        const char* name;
        GameState state;
        int points;
        bool closeWindow; // else Escape
        bool logRemovedFirst;
        std::string expected; // "" for no log at all
    } rows[] = {
        {"Escape mid-run, beaten", GameState::Playing, 3, false, false, record},
        {"window closed mid-run, beaten", GameState::Playing, 3, true, false, record},
        {"Escape mid-run, a tie", GameState::Playing, 2, false, false, kBefore},
        {"window closed mid-run, not beaten", GameState::Playing, 1, true, false, kBefore},
        {"Escape from the menu", GameState::Menu, 0, false, false, kBefore},
        {"window closed in help", GameState::Help, 0, true, false, kBefore},
        // The pause and the end of a run wrote already; quitting adds nothing.
        {"Escape while paused", GameState::Paused, 3, false, true, ""},
        {"window closed after the run", GameState::GameOver, 3, true, true, ""},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = harness::tempPath("quit.log");
        auto s = sessionIn(path, row.state, row.points);
        if (row.logRemovedFirst) {
            ASSERT_EQ(readFile(path), record);
            std::filesystem::remove(path);
        }
        if (row.closeWindow) {
            // Whatever is queued behind the close is never handled: a P
            // here would otherwise pause and write the record itself.
            harness::pushQuit();
            harness::pushKeyDown(kP);
            harness::pushKeyDown(kEscape);
            EXPECT_FALSE(s->pass(0));
            harness::drainEvents();
        } else {
            harness::pushKeyDown(kEscape);
            EXPECT_TRUE(s->pass(0));
            EXPECT_EQ(s->game.getExitCode(), 0);
        }
        EXPECT_EQ(inside(s->game).flow.state(), row.state);
        // Nothing is written before the program shuts down.
        if (row.logRemovedFirst)
            EXPECT_FALSE(std::filesystem::exists(path));
        else
            EXPECT_EQ(readFile(path), kBefore);
        s.reset();
        if (row.expected.empty())
            EXPECT_FALSE(std::filesystem::exists(path));
        else
            EXPECT_EQ(readFile(path), row.expected);
    }
}

TEST(FocusLoss, PausesARunAsPWouldAndOnlyPResumesIt) {
    const struct {
        const char* name;
        int what;
    } rows[] = {
        {"keyboard focus", SDL_APPINPUTFOCUS},
        {"iconified", SDL_APPACTIVE},
        {"keyboard and pointer together", SDL_APPINPUTFOCUS | SDL_APPMOUSEFOCUS},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = harness::tempPath("focus.log");
        auto s = sessionIn(path, GameState::Playing);
        MyProjectMain& g = s->game;
        harness::pushFocus(false, row.what);
        s->pass(16);
        ASSERT_EQ(inside(g).flow.state(), GameState::Paused);
        EXPECT_TRUE(inside(g).clock.isFrozen());
        EXPECT_TRUE(inside(*inside(g).scene.submarine()).frozen);
        EXPECT_EQ(listed(g).back(), inside(g).scene.pausedDialog());
        EXPECT_EQ(readFile(path), log(815, 3, "01:05"));

        // The world stands still, and getting the focus back changes nothing.
        const int pausedAt = g.gameTime();
        const double playTime = inside(g).rules.run().playTime;
        harness::pushFocus(true, row.what);
        s->passes(20, 100);
        EXPECT_EQ(inside(g).flow.state(), GameState::Paused);
        EXPECT_EQ(g.gameTime(), pausedAt);
        EXPECT_EQ(inside(g).rules.run().playTime, playTime);

        // P goes on from where the run stopped.
        s->tap(kP, 16);
        EXPECT_EQ(inside(g).flow.state(), GameState::Playing);
        EXPECT_EQ(g.gameTime(), pausedAt + 16);
        EXPECT_FALSE(inside(g).clock.isFrozen());
    }
}

TEST(FocusLoss, ChangesNothingOutsideARunOrForThePointerAlone) {
    const struct {
        const char* name;
        GameState state;
        bool gained;
        int what;
    } rows[] = {
        {"menu", GameState::Menu, false, SDL_APPINPUTFOCUS | SDL_APPACTIVE},
        {"help", GameState::Help, false, SDL_APPINPUTFOCUS | SDL_APPACTIVE},
        {"paused", GameState::Paused, false, SDL_APPINPUTFOCUS | SDL_APPACTIVE},
        {"game over", GameState::GameOver, false, SDL_APPINPUTFOCUS | SDL_APPACTIVE},
        {"pointer leaves during a run", GameState::Playing, false, SDL_APPMOUSEFOCUS},
        {"focus gained during a run", GameState::Playing, true,
         SDL_APPINPUTFOCUS | SDL_APPACTIVE | SDL_APPMOUSEFOCUS},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = harness::tempPath("still.log");
        auto s = sessionIn(path, row.state);
        MyProjectMain& g = s->game;
        // A pause, wrongly made again, would write the record anew.
        std::filesystem::remove(path);
        const bool frozen = inside(g).clock.isFrozen();
        const auto list = listed(g);
        const int before = g.gameTime();
        harness::pushFocus(row.gained, row.what);
        s->pass(16);
        EXPECT_EQ(inside(g).flow.state(), row.state);
        EXPECT_EQ(inside(g).clock.isFrozen(), frozen);
        EXPECT_EQ(g.gameTime(), frozen ? before : before + 16);
        EXPECT_EQ(listed(g), list);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// sdl12-compat queues losses and gains in pairs as it makes the window, so
// a run begun before the first pass (--daily) meets them there: a focus
// given back in the same events is no loss; one still away pauses.
TEST(FocusLoss, CountsOnlyTheFocusStillAwayAtThePass) {
    const int both = SDL_APPINPUTFOCUS | SDL_APPACTIVE;
    const struct {
        const char* name;
        std::vector<std::pair<bool, int>> events;
        GameState after;
    } rows[] = {
        {"lost and given back",
         {{false, both}, {true, both}, {false, both}, {true, both}},
         GameState::Playing},
        {"keyboard back, still iconified",
         {{false, SDL_APPINPUTFOCUS}, {false, SDL_APPACTIVE}, {true, SDL_APPINPUTFOCUS}},
         GameState::Paused},
        {"given back, then lost",
         {{false, both}, {true, both}, {false, SDL_APPINPUTFOCUS}},
         GameState::Paused},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto s = sessionIn(harness::tempPath("pairs.log"), GameState::Playing);
        for (const auto& [gained, what] : row.events)
            harness::pushFocus(gained, what);
        s->pass(16);
        EXPECT_EQ(inside(s->game).flow.state(), row.after);
        EXPECT_EQ(inside(s->game).clock.isFrozen(), row.after == GameState::Paused);
    }
}
