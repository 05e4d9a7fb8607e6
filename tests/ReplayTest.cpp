// A fixed seed, a fixed key timeline and fixed pass times must give the same
// run and the same final screen, pixel for pixel, every time. Performance
// work relies on this to show that it changes no pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <vector>

#include "GameHarness.h"
#include "IObservable.h"
#include "IObserver.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"

namespace {

// The checksum of the final screen of the replay below. When a change to the
// drawing is meant to alter pixels, run ReplayTest, check the new picture by
// eye, and put the printed checksum here in the same commit.
constexpr unsigned long long kGoldenScreen = 0x5402D444CF49B77AULL;

constexpr int kPassMs = 16;
constexpr int kPasses = 3750; // one minute

struct Counter final : IObserver {
    int count = 0;
    void onNotify(IObservable*) override { ++count; }
};

struct Outcome {
    GameState state;
    double distance;
    int points;
    double playTime;
    double fuel;
    int highscore;
    double subX;
    double subY;
    int regenerations;
    unsigned long long screen;
};

enum Action { Down, Up };

// Pass number -> key events pushed before that pass.
std::multimap<int, std::pair<Action, int>> timeline() {
    std::multimap<int, std::pair<Action, int>> t;
    auto tap = [&](int at, int key) {
        t.insert({at, {Down, key}});
        t.insert({at + 1, {Up, key}});
    };
    auto hold = [&](int from, int to, int key) {
        t.insert({from, {Down, key}});
        t.insert({to, {Up, key}});
    };
    tap(60, 'h');  // help
    tap(120, 'h'); // back to the menu
    tap(150, 'p'); // a run begins
    hold(200, 420, SDLK_RIGHT);
    tap(450, 'f');
    hold(500, 560, SDLK_UP);
    tap(800, 'p'); // pause
    tap(900, 'p'); // resume
    hold(1000, 1030, SDLK_DOWN);
    hold(1100, 1400, SDLK_LEFT);
    tap(1500, 'f');
    hold(1600, 1900, SDLK_RIGHT);
    hold(1650, 1700, SDLK_UP);
    tap(2000, 'p');
    tap(2060, 'p');
    hold(2200, 2600, SDLK_DOWN);
    tap(2700, 'r'); // restart, if the run is over
    hold(2750, 3000, SDLK_RIGHT);
    tap(3100, 'f');
    hold(3200, 3300, SDLK_UP);
    return t;
}

Outcome replay() {
    GameSession s(20240611);
    EXPECT_EQ(s.startResult, 0);
    MyProjectMain& g = s.game;
    Counter regenerations;
    inside(g).scene.nearTerrain()->attach(&regenerations);
    auto events = timeline();
    for (int pass = 0; pass < kPasses; ++pass) {
        auto range = events.equal_range(pass);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second.first == Down)
                harness::pushKeyDown(it->second.second);
            else
                harness::pushKeyUp(it->second.second);
        }
        s.pass(kPassMs);
    }
    inside(g).scene.nearTerrain()->detach(&regenerations);
    return {inside(g).flow.state(),
            inside(g).rules.run().distance,
            inside(g).rules.run().points,
            inside(g).rules.run().playTime,
            inside(g).scene.submarine()->fuel,
            inside(g).rules.run().highscore,
            inside(g).scene.submarine()->x,
            inside(g).scene.submarine()->y,
            regenerations.count,
            harness::checksum(g.getScreen())};
}

} // namespace

TEST(Replay, SameInputsGiveTheSameRunAndTheSameScreen) {
    Outcome first = replay();
    Outcome second = replay();

    std::printf("replay: state %d, distance %.6f, points %d, time %.3f, fuel %.6f, "
                "highscore %d, submarine (%.3f, %.3f), regenerations %d\n",
                static_cast<int>(first.state), first.distance, first.points, first.playTime,
                first.fuel, first.highscore, first.subX, first.subY, first.regenerations);
    std::printf("replay screen checksum: 0x%016llX\n", first.screen);

    EXPECT_GE(first.regenerations, 1);
    EXPECT_GT(first.distance, 0.0);
    EXPECT_EQ(first.state, second.state);
    EXPECT_EQ(first.distance, second.distance);
    EXPECT_EQ(first.points, second.points);
    EXPECT_EQ(first.playTime, second.playTime);
    EXPECT_EQ(first.fuel, second.fuel);
    EXPECT_EQ(first.highscore, second.highscore);
    EXPECT_EQ(first.subX, second.subX);
    EXPECT_EQ(first.subY, second.subY);
    EXPECT_EQ(first.regenerations, second.regenerations);
    EXPECT_EQ(first.screen, second.screen);
    EXPECT_EQ(first.screen, kGoldenScreen) << "the final screen of the replay changed";
}
