// The submarine: inertial steering from the arrow keys, the play-area
// limits, fuel burn and notification, freezing, and its flare.
#include <gtest/gtest.h>

#include <memory>

#include "BaseEngine.h"
#include "EngineProbe.h"
#include "Flare.h"
#include "GameHarness.h"
#include "Harness.h"
#include "IObserver.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "WorldProbe.h"

namespace {

const int keyUp = SDLK_UP;
const int keyDown = SDLK_DOWN;
const int keyRight = SDLK_RIGHT;
const int keyLeft = SDLK_LEFT;

// One engine serves the whole suite, made in SetUpTestSuite and destroyed in TearDownTestSuite.
// Submarines are built on its raw pointer, so none may outlive it. arrowKeys reads this pointer at
// each call, which is why it can be a static object created before the engine exists.
std::unique_ptr<BaseEngine> engine;

// Steers as the game's default bindings do, from the plain engine's key
// table: a held arrow is a full lean.
class ArrowKeySteering : public ISteering {
  public:
    Steering steering() const override {
        auto held = [](int key) { return engine->keyState(key) != 0; };
        Steering s;
        // Right is tested before left and up before down, so with opposite keys held the first one
        // wins instead of the two cancelling. Up is negative because screen y grows downward.
        s.x = held(keyRight) ? 1.0 : held(keyLeft) ? -1.0 : 0.0;
        s.y = held(keyUp) ? -1.0 : held(keyDown) ? 1.0 : 0.0;
        return s;
    }
} arrowKeys;

class CountingObserver : public IObserver {
  public:
    void onNotify(IObservable* subject) override {
        ++count;
        last = subject;
    }
    int count = 0;
    IObservable* last = nullptr;
};

// Each test gets a new submarine on the shared engine. Its internals are reached through the
// inside() probe, and time is passed in by hand as milliseconds to steer() or update().
class SubmarineTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        harness::initVideo();
        engine = std::make_unique<BaseEngine>(50);
        ASSERT_EQ(0, engine->start("t", 1100, 750, "", 20));
    }
    static void TearDownTestSuite() {
        engine->shutDown();
        engine.reset();
    }
    void SetUp() override {
        releaseKeys();
        // Several tests rely on this start: the update area tests derive their numbers from x 100
        // and y 300.
        sub = std::make_unique<Submarine>(engine.get(), 100, 300);
        // A submarine is built frozen, and update() does nothing in that state, so the flag must
        // be cleared before a test can see any burning or movement.
        inside(*sub).frozen = false;
        inside(*sub).controls = &arrowKeys;
    }
    // The key table belongs to the shared engine and not to the submarine, so a key left down
    // would go on steering in the next test.
    void TearDown() override { releaseKeys(); }
    static void releaseKeys() {
        for (int key : {keyUp, keyDown, keyRight, keyLeft})
            inside(*engine).keyStates[key] = 0;
    }
    // Writes the key table directly, with no event involved. It adds to the keys already down, so
    // a loop over cases has to call releaseKeys() first.
    static void hold(std::initializer_list<int> keys) {
        for (int key : keys)
            inside(*engine).keyStates[key] = 1;
    }
    static int imageWidth() { return Submarine::image.width(); }
    static int imageHeight() { return Submarine::image.height(); }

    std::unique_ptr<Submarine> sub;
};

TEST_F(SubmarineTest, IsBuiltFrozenWithAFullTankAndAnUnreleasedFlareAtItsPosition) {
    Submarine fresh(engine.get(), 100, 250);
    ASSERT_TRUE(Submarine::image.loaded);
    EXPECT_EQ(ObjectKind::Submarine, fresh.kind);
    EXPECT_TRUE(inside(fresh).frozen);
    EXPECT_TRUE(fresh.visible);
    EXPECT_DOUBLE_EQ(100.0, inside(fresh).fuel);
    EXPECT_DOUBLE_EQ(0.0, inside(fresh).velocityX);
    EXPECT_DOUBLE_EQ(0.0, inside(fresh).velocityY);
    EXPECT_DOUBLE_EQ(70.0, inside(fresh).maxSpeedX);
    EXPECT_DOUBLE_EQ(50.0, inside(fresh).maxSpeedY);
    EXPECT_DOUBLE_EQ(140.0, inside(fresh).acceleration);
    EXPECT_EQ(100, fresh.currentScreenX);
    EXPECT_EQ(250, fresh.previousScreenY);
    EXPECT_DOUBLE_EQ(250.0, fresh.y);
    // The drawn area is two pixels larger than the picture each way, which leaves a margin of one
    // pixel on every side. That matches the drawing test, where the picture begins one in from the
    // position.
    EXPECT_EQ(imageWidth() + 2, fresh.drawWidth);
    EXPECT_EQ(imageHeight() + 2, fresh.drawHeight);
    EXPECT_EQ(Submarine::image.surface, fresh.getImageSurface());
    ASSERT_NE(nullptr, fresh.flare());
    EXPECT_FALSE(fresh.flare()->visible);
    EXPECT_DOUBLE_EQ(100.0, fresh.flare()->x);
    EXPECT_DOUBLE_EQ(250.0, fresh.flare()->y);
}

TEST_F(SubmarineTest, OwnsItsFlareAndReadsItsOwnFuel) {
    // The flare goes with the submarine (the leak checks of the sanitizer and
    // valgrind runs see it otherwise); flare is only its view.
    auto other = std::make_unique<Submarine>(engine.get(), 10, 200);
    ASSERT_NE(nullptr, other->flare());
    // carried is the owning pointer and flare() hands out the same object, so callers must not
    // delete what they get.
    EXPECT_EQ(inside(*other).carried.get(), other->flare());
    inside(*other).fuel = 37.5;
    IFuelGauge& gauge = *other;
    EXPECT_DOUBLE_EQ(37.5, gauge.fuelLevel());
}

TEST_F(SubmarineTest, FrozenSubmarineChangesNothingAndNotifiesNobody) {
    CountingObserver observer;
    sub->attach(&observer);
    inside(*sub).frozen = true;
    // Speeds, fuel and held keys are all set to values that a single unfrozen update would alter,
    // so steering, movement or burning that slipped past the frozen check would show.
    inside(*sub).velocityX = 30.0;
    inside(*sub).velocityY = -20.0;
    inside(*sub).fuel = 42.0;
    hold({keyRight, keyDown});
    sub->update(500);
    EXPECT_EQ(0, observer.count);
    EXPECT_DOUBLE_EQ(42.0, inside(*sub).fuel);
    EXPECT_DOUBLE_EQ(30.0, inside(*sub).velocityX);
    EXPECT_DOUBLE_EQ(-20.0, inside(*sub).velocityY);
    EXPECT_DOUBLE_EQ(100.0, sub->x);
    EXPECT_DOUBLE_EQ(300.0, sub->y);
    EXPECT_EQ(100, sub->currentScreenX);
}

TEST_F(SubmarineTest, WithNoKeyTheSpeedStepsTowardZeroAndSettlesOnlyWhenTiny) {
    // The step is acceleration times seconds: 140 * 0.016 = 2.24, so 1.0 goes to -1.24, and over
    // 100 ms 30 loses 14 and ends at 16. The result becomes zero only when it is strictly nearer
    // than 0.01: 0.0099 settles and 0.01 stays.
    struct Case {
        double start;
        int elapsed;
        double expected;
    } cases[] = {
        {0.005, 0, 0.0},  {-0.005, 0, 0.0}, {0.0099, 0, 0.0}, {0.01, 0, 0.01},
        {1.0, 16, -1.24}, {-1.0, 16, 1.24}, {0.0, 16, 0.0},   {30.0, 100, 16.0},
        {2.24, 16, 0.0},  {2.245, 16, 0.0}, // within 0.01 of zero after the step
    };
    for (const Case& c : cases) {
        inside(*sub).velocityX = c.start;
        inside(*sub).velocityY = c.start;
        // Back to open water for each case, because touching a limit of the play area would zero
        // the speed and hide the result of the step.
        sub->x = 500.0;
        sub->y = 400.0;
        sub->steer(c.elapsed);
        EXPECT_NEAR(c.expected, inside(*sub).velocityX, 1e-12) << c.start << " " << c.elapsed;
        EXPECT_NEAR(c.expected, inside(*sub).velocityY, 1e-12) << c.start << " " << c.elapsed;
    }
    // Carried past zero, a second step brings it back.
    inside(*sub).velocityX = 1.0;
    sub->x = 500.0;
    // From 1.0 the first step gives -1.24, and the second adds 2.24 and lands on 1.0 again. With
    // equal steps the speed can thus swing around zero without settling.
    sub->steer(16);
    sub->steer(16);
    EXPECT_NEAR(1.0, inside(*sub).velocityX, 1e-12);
}

TEST_F(SubmarineTest, HeldKeyAcceleratesUntilTheLimitIsPassedByLessThanOneStep) {
    hold({keyRight, keyUp});
    sub->y = 700.0; // room to rise
    for (int i = 0; i < 40; ++i)
        sub->steer(16);
    // 32 steps of 2.24 reach 71.68; up: 23 steps reach 51.52.
    EXPECT_NEAR(32 * 2.24, inside(*sub).velocityX, 1e-9);
    // The limit is compared before a step is added. Sideways, 31 steps give 69.44, still under 70,
    // so one more is taken; upward, 22 steps give 49.28, under 50, so the 23rd is taken. After
    // that the held key adds nothing and the speed stays.
    EXPECT_NEAR(-23 * 2.24, inside(*sub).velocityY, 1e-9);
    // Half a second from rest reaches full speed.
    inside(*sub).velocityX = 0.0;
    sub->steer(500);
    // 140 * 0.5 is exactly 70, so one long step reaches the limit without passing it.
    EXPECT_DOUBLE_EQ(70.0, inside(*sub).velocityX);
}

TEST_F(SubmarineTest, RightWinsOverLeftAndUpOverDown) {
    struct Case {
        std::initializer_list<int> keys;
        double vx, vy;
    } cases[] = {
        {{keyRight, keyLeft}, 14.0, 0.0},
        {{keyLeft}, -14.0, 0.0},
        {{keyRight}, 14.0, 0.0},
        {{keyUp, keyDown}, 0.0, -14.0},
        {{keyDown}, 0.0, 14.0},
        {{keyUp}, 0.0, -14.0},
        {{keyRight, keyLeft, keyUp, keyDown}, 14.0, -14.0},
    };
    for (const Case& c : cases) {
        releaseKeys();
        hold(c.keys);
        // Every case starts from rest, so the expected 14 is one step alone: 140 * 0.1 s.
        inside(*sub).velocityX = inside(*sub).velocityY = 0.0;
        sub->x = 500.0;
        sub->y = 400.0;
        sub->steer(100);
        EXPECT_DOUBLE_EQ(c.vx, inside(*sub).velocityX);
        EXPECT_DOUBLE_EQ(c.vy, inside(*sub).velocityY);
        // Moved with the new speeds.
        EXPECT_DOUBLE_EQ(500.0 + c.vx * 0.1, sub->x);
        EXPECT_DOUBLE_EQ(400.0 + c.vy * 0.1, sub->y);
        // The screen position is the exact position with its fraction cut off: moving left at 14
        // for 0.1 s gives x 498.6 and screen column 498.
        EXPECT_EQ(static_cast<int>(sub->x), sub->currentScreenX);
        EXPECT_EQ(static_cast<int>(sub->y), sub->currentScreenY);
    }
}

TEST_F(SubmarineTest, StaysInsideThePlayAreaAndStopsOnTheBlockedAxis) {
    // The lower and right limits are the window size less the picture size, not the larger drawn
    // size. The upper limit is y 125 and the left one is x 0.
    const double bottom = 750 - imageHeight();
    const double right = 1100 - imageWidth();
    struct Case {
        const char* name;
        double x, y, vx, vy;
        std::initializer_list<int> keys;
        double ex, ey, evx, evy;
    } cases[] = {
        {"surface", 400, 125, 0, 0, {keyUp}, 400, 125, 0, 0},
        {"surface fast", 400, 125.5, 0, -50, {}, 400, 125, 0, 0},
        {"bottom", 400, bottom - 0.5, 0, 50, {keyDown}, 400, bottom, 0, 0},
        {"left", 0.5, 400, -70, 0, {keyLeft}, 0, 400, 0, 0},
        {"right", right - 0.1, 400, 70, 0, {keyRight}, right, 400, 0, 0},
        {"corner", 0.2, 125.2, -70, -50, {keyLeft, keyUp}, 0, 125, 0, 0},
    };
    for (const Case& c : cases) {
        releaseKeys();
        hold(c.keys);
        sub->x = c.x;
        sub->y = c.y;
        inside(*sub).velocityX = c.vx;
        inside(*sub).velocityY = c.vy;
        // The repeated steps show that the limit holds under a key that is still down: each step
        // gains speed toward the edge, is put back on it and loses that speed again. In "surface
        // fast" the first step slows -50 to -47.76 and moves 0.76 up from 125.5, past 125, so y is
        // set to 125.
        for (int step = 0; step < 5; ++step) {
            sub->steer(16);
            EXPECT_DOUBLE_EQ(c.ex, sub->x) << c.name << " step " << step;
            EXPECT_DOUBLE_EQ(c.ey, sub->y) << c.name << " step " << step;
            EXPECT_DOUBLE_EQ(c.evx, inside(*sub).velocityX) << c.name << " step " << step;
            EXPECT_DOUBLE_EQ(c.evy, inside(*sub).velocityY) << c.name << " step " << step;
            EXPECT_EQ(static_cast<int>(c.ex), sub->currentScreenX) << c.name;
            EXPECT_EQ(static_cast<int>(c.ey), sub->currentScreenY) << c.name;
        }
    }
}

TEST_F(SubmarineTest, BurnsTwoUnitsPerSecondAndNotifiesEveryUpdate) {
    CountingObserver observer;
    sub->attach(&observer);
    for (int i = 0; i < 4950; ++i)
        sub->update(10);
    // 4950 updates of 10 ms make 49.5 s, which burns 99 of the 100 units. The tolerance covers
    // rounding that builds up over so many small subtractions.
    EXPECT_NEAR(1.0, inside(*sub).fuel, 1e-9); // the out-of-fuel limit after 49.5 s
    EXPECT_EQ(4950, observer.count);
    EXPECT_EQ(static_cast<IObservable*>(sub.get()), observer.last);
    // Nothing here stops it at zero.
    sub->update(1000);
    EXPECT_NEAR(-1.0, inside(*sub).fuel, 1e-9);
}

// Refuelling fills the tank and tells the gauge in the same call, whoever
// refuels; freezing holds it, thawing lets it burn again; stopping keeps
// the place.
TEST_F(SubmarineTest, RefuelNotifiesTheGaugeAndFreezeHoldsTheTank) {
    CountingObserver observer;
    sub->attach(&observer);
    inside(*sub).fuel = 12.5;
    sub->refuel();
    EXPECT_DOUBLE_EQ(100.0, inside(*sub).fuel);
    // No update() has run yet, so this one notification comes from refuel() itself.
    EXPECT_EQ(1, observer.count);
    EXPECT_EQ(static_cast<IObservable*>(sub.get()), observer.last);

    sub->freeze();
    EXPECT_TRUE(inside(*sub).frozen);
    sub->update(1000);
    EXPECT_DOUBLE_EQ(100.0, inside(*sub).fuel);
    EXPECT_EQ(1, observer.count);
    sub->thaw();
    EXPECT_FALSE(inside(*sub).frozen);
    sub->update(1000);
    // One second after thawing burns 2 units. The second spent frozen is not made up for, or the
    // tank would hold 96.
    EXPECT_DOUBLE_EQ(98.0, inside(*sub).fuel);
    EXPECT_EQ(2, observer.count);

    inside(*sub).velocityX = 30.0;
    inside(*sub).velocityY = -20.0;
    const double x = sub->x, y = sub->y;
    sub->stop();
    EXPECT_DOUBLE_EQ(0.0, inside(*sub).velocityX);
    EXPECT_DOUBLE_EQ(0.0, inside(*sub).velocityY);
    EXPECT_DOUBLE_EQ(x, sub->x);
    EXPECT_DOUBLE_EQ(y, sub->y);
}

TEST_F(SubmarineTest, UpdateMarksTheAreaOverTheOldAndNewPlace) {
    hold({keyRight});
    // The key has to stay down here. Without it the one-second step would take 140 off the speed
    // and the submarine would end up moving left at 70.
    inside(*sub).velocityX = 70.0;
    sub->update(1000); // at the limit the held key adds nothing
    EXPECT_DOUBLE_EQ(170.0, sub->x);
    EXPECT_EQ(100, sub->updateRect.x);
    // The area runs from the old left edge at 100 to the right edge of the drawn area at 170, so a
    // single rectangle covers both erasing and drawing.
    EXPECT_EQ(70 + sub->drawWidth, sub->updateRect.width);
    EXPECT_EQ(170, sub->previousScreenX);
}

TEST_F(SubmarineTest, SetPositionMovesItAndMarksBothPlaces) {
    sub->setPosition(100, 250);
    EXPECT_DOUBLE_EQ(100.0, sub->x);
    EXPECT_DOUBLE_EQ(250.0, sub->y);
    EXPECT_EQ(100, sub->currentScreenX);
    EXPECT_EQ(250, sub->currentScreenY);
    EXPECT_EQ(100, sub->updateRect.x);
    EXPECT_EQ(250, sub->updateRect.y);
    EXPECT_EQ(sub->drawWidth, sub->updateRect.width);
    // Moving up from 300 to 250, the area starts at the new, smaller y and is 50 taller than one
    // drawn area. x does not change, so the width stays that of one.
    EXPECT_EQ(300 - 250 + sub->drawHeight, sub->updateRect.height);
    EXPECT_EQ(250, sub->previousScreenY);
}

TEST_F(SubmarineTest, DrawsItsPictureOneInFromItsPositionWhileVisible) {
    const Uint32 fill = 0x123456;
    SDL_Surface* screen = engine->getScreen();
    sub->x = 200.6;
    sub->y = 300.2;
    SDL_FillRect(screen, nullptr, fill);
    sub->draw();
    // These local names hide the probe function inside() for the rest of the test. The position
    // 200.6, 300.2 is cut to 200, 300, and the margin of one puts the picture's corner at 201,
    // 301.
    int inside = 0, outside = 0;
    for (int y = 0; y < screen->h; ++y)
        for (int x = 0; x < screen->w; ++x)
            if (harness::pixel(screen, x, y) != fill)
                ++((x >= 201 && x < 201 + imageWidth() && y >= 301 && y < 301 + imageHeight())
                       ? inside
                       : outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(0, outside);

    sub->visible = false;
    SDL_FillRect(screen, nullptr, fill);
    sub->draw();
    EXPECT_EQ(screen->w * screen->h, harness::countPixels(screen, fill));
}

// In the running game: keys arrive as events, and the status bar follows the tank.
TEST(SubmarineInGameTest, SteersFromKeyEventsAndTheStatusBarFollowsItsFuel) {
    GameSession s(3);
    ASSERT_EQ(0, s.startResult);
    Submarine* sub = inside(s.game).scene.submarine();
    ASSERT_NE(nullptr, sub);
    EXPECT_TRUE(inside(*sub).frozen);
    s.tap(SDLK_p);
    ASSERT_EQ(GameState::Playing, inside(s.game).flow.state());
    EXPECT_FALSE(inside(*sub).frozen);

    s.hold(SDLK_RIGHT);
    s.hold(SDLK_UP);
    s.passes(5);
    EXPECT_GT(inside(*sub).velocityX, 0.0);
    EXPECT_LT(inside(*sub).velocityY, 0.0);
    EXPECT_LT(inside(*sub).fuel, 100.0);
    // The comparison is exact because the gauge is told of the fuel in the same update that burns
    // it, so the bar never lags a pass behind.
    EXPECT_DOUBLE_EQ(inside(*sub).fuel, inside(s.game).scene.statusBar()->shownFuel());
    s.release(SDLK_RIGHT);
    s.release(SDLK_UP);
    s.pass();

    // Paused: frozen, nothing burns.
    s.tap(SDLK_p);
    ASSERT_EQ(GameState::Paused, inside(s.game).flow.state());
    // Taken after the pause has been confirmed, so that fuel burnt or distance covered while the
    // key tap was being handled does not count against the frozen state.
    const double fuel = inside(*sub).fuel;
    const double x = sub->x;
    s.passes(5);
    EXPECT_DOUBLE_EQ(fuel, inside(*sub).fuel);
    EXPECT_DOUBLE_EQ(x, sub->x);
}

} // namespace
