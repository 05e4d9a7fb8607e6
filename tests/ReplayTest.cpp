// A fixed seed, a fixed key timeline and fixed pass times must give the same
// run and the same final screen, pixel for pixel, every time. Performance
// work relies on this to show that it changes no pixel.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "GameHarness.h"
#include "IObservable.h"
#include "IObserver.h"
#include "KeyTimeline.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "WorldProbe.h"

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

Outcome replay() {
    GameSession s(20240611);
    EXPECT_EQ(s.startResult, 0);
    MyProjectMain& g = s.game;
    Counter regenerations;
    inside(g).scene.nearTerrain()->attach(&regenerations);
    const KeyTimeline keys = KeyTimeline::replayMinute();
    for (int pass = 0; pass < kPasses; ++pass) {
        keys.forPass(pass, [](bool down, int key) {
            down ? harness::pushKeyDown(key) : harness::pushKeyUp(key);
        });
        s.pass(kPassMs);
    }
    inside(g).scene.nearTerrain()->detach(&regenerations);
    return {inside(g).flow.state(),
            inside(g).rules.run().distance,
            inside(g).rules.run().points,
            inside(g).rules.run().playTime,
            inside(*inside(g).scene.submarine()).fuel,
            inside(g).rules.run().highscore,
            inside(g).scene.submarine()->x,
            inside(g).scene.submarine()->y,
            regenerations.count,
            harness::checksum(g.getScreen())};
}

} // namespace

TEST(Replay, SameInputsGiveTheSameRunAndTheSameScreen) {
    CLASSIC_SDL_ONLY("the replay's screen checksum is of its bytes");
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
