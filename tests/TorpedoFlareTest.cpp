// The homing torpedo and the flare: start position, homing with its dead
// band, passing the target, and the flare's flight and burn timeline.
#include <gtest/gtest.h>

#include <memory>

#include "BaseEngine.h"
#include "Flare.h"
#include "Harness.h"
#include "Random.h"
#include "Torpedo.h"

namespace {

// Shared by the whole suite. It must be created before any Target, Torpedo or Flare, because their
// constructors take the raw pointer, and it must outlive them.
std::unique_ptr<BaseEngine> testEngine;

// Something to home on, placed and sized by the test.
class Target : public GameObject {
  public:
    // Fills in only the placement that homing reads. The centre is position plus offset plus half
    // the size, with integer halves: a height of 47 contributes 23.
    Target(int x, int y, int w, int h, int offsetX = 0, int offsetY = 0)
        : GameObject(testEngine.get()) {
        currentScreenX = x;
        currentScreenY = y;
        drawWidth = w;
        drawHeight = h;
        drawOffsetX = offsetX;
        drawOffsetY = offsetY;
    }
    // The tests never draw the target, so it needs no picture.
    SDL_Surface* getImageSurface() const override { return nullptr; }
};

class TorpedoFlareTest : public ::testing::Test {
  protected:
    // The engine is started once for all tests, which leaves its screen shared too. Tests that
    // examine pixels therefore fill the screen first.
    static void SetUpTestSuite() {
        harness::initVideo();
        testEngine = std::make_unique<BaseEngine>(50);
        ASSERT_EQ(0, testEngine->start("t", 1100, 750, "", 20));
    }
    static void TearDownTestSuite() {
        testEngine->shutDown();
        testEngine.reset();
    }
    static int torpedoWidth() { return Torpedo::image.width(); }
};

TEST_F(TorpedoFlareTest, TorpedoStartsOffTheLeftEdgeOnItsTargetsCentreLine) {
    Target target(100, 251, 98, 47, 0, 3); // centre line 47 / 2 + 3 + 251 = 277
    for (unsigned seed : {1u, 7u, 12345u, 99u}) {
        Random::seed(seed);
        // Takes the value the constructor is about to draw; seeding again lets it draw the same
        // one. The start lies between -100 and -399, so the torpedo always begins outside the
        // window.
        const int draw = Random::next();
        Random::seed(seed);
        Torpedo torpedo(testEngine.get(), &target);
        ASSERT_TRUE(Torpedo::image.loaded);
        EXPECT_EQ(-100 - draw % 300, torpedo.currentScreenX);
        // Equal current and previous positions keep the first marked area from stretching to some
        // unrelated place.
        EXPECT_EQ(torpedo.currentScreenX, torpedo.previousScreenX);
        EXPECT_DOUBLE_EQ(torpedo.currentScreenX, torpedo.x);
        EXPECT_EQ(277, torpedo.currentScreenY);
        EXPECT_EQ(277, torpedo.previousScreenY);
        EXPECT_DOUBLE_EQ(277.0, torpedo.y);
        EXPECT_EQ(ObjectKind::Torpedo, torpedo.kind);
        EXPECT_TRUE(torpedo.visible);
        EXPECT_FALSE(torpedo.targetPassed);
        EXPECT_EQ(&target, torpedo.target);
        // The drawing area is two pixels larger than the image in each direction, which leaves a
        // border of one pixel around it.
        EXPECT_EQ(torpedoWidth() + 2, torpedo.drawWidth);
        EXPECT_EQ(Torpedo::image.height() + 2, torpedo.drawHeight);
    }
}

TEST_F(TorpedoFlareTest, TorpedoHoldsItsDepthInsideTheDeadBandAndSteersOutsideIt) {
    Target target(900, 290, 20, 20); // centre (910, 300), far ahead
    struct Case {
        double y, expected;
    } cases[] = {
        {300.0, 300.0}, {300.05, 300.05}, {299.95, 299.95}, // inside ±0.1: holds
        {299.8, 303.8}, {250.0, 254.0},                     // above: down 40 px/s
        {300.2, 296.2}, {350.5, 346.5},                     // below: up
    };
    // In 100 ms the torpedo runs 5 pixels to the right at 50 px/s and steers 4 pixels at 40 px/s.
    // The steering step is not shortened near the line, so 299.8 overshoots to 303.8; the dead
    // band holds the depth once the torpedo is close enough.
    for (const Case& c : cases) {
        Torpedo torpedo(testEngine.get(), &target);
        torpedo.x = 100.0;
        torpedo.y = c.y;
        torpedo.update(100);
        EXPECT_DOUBLE_EQ(105.0, torpedo.x) << c.y;
        EXPECT_EQ(105, torpedo.currentScreenX);
        EXPECT_NEAR(c.expected, torpedo.y, 1e-9) << c.y;
        // The screen position is truncated, not rounded, so a depth of 299.95 is shown at 299.
        EXPECT_EQ(static_cast<int>(torpedo.y), torpedo.currentScreenY) << c.y;
        EXPECT_FALSE(torpedo.targetPassed);
    }
}

TEST_F(TorpedoFlareTest, TorpedoWhoseNoseReachesTheCentreStopsSteeringAndFlagsIt) {
    Target target(500, 390, 40, 20); // centre (520, 400)
    // The x at which the nose, the right edge of the image, stands exactly on the target's centre.
    const double reach = 520.0 - torpedoWidth();
    // After a 20 ms step the torpedo is 1 pixel further right.
    struct Case {
        double startX;
        bool passed;
    } cases[] = {{reach - 2.0, false}, {reach - 1.0, true}, {reach + 30.0, true}};
    for (const Case& c : cases) {
        Torpedo torpedo(testEngine.get(), &target);
        torpedo.x = c.startX;
        torpedo.y = 300.0;
        torpedo.update(20);
        EXPECT_EQ(c.passed, torpedo.targetPassed) << c.startX;
        EXPECT_DOUBLE_EQ(c.passed ? 300.0 : 300.8, torpedo.y) << c.startX;
    }
}

TEST_F(TorpedoFlareTest, TorpedoMovesWhenSpentButIsDrawnOnlyWhileVisible) {
    Target target(900, 290, 20, 20);
    Torpedo torpedo(testEngine.get(), &target);
    torpedo.x = 200.0;
    torpedo.y = 300.0;
    // The constructor left both screen positions beyond the left edge. Without this the marked
    // area would start there and not at 200.
    torpedo.currentScreenX = torpedo.previousScreenX = 200;
    torpedo.currentScreenY = torpedo.previousScreenY = 300;
    torpedo.visible = false;
    torpedo.update(1000);
    EXPECT_DOUBLE_EQ(250.0, torpedo.x);
    EXPECT_EQ(250, torpedo.currentScreenX);
    EXPECT_EQ(200, torpedo.updateRect.x); // marked over both places
    EXPECT_EQ(50 + torpedo.drawWidth, torpedo.updateRect.width);

    const Uint32 fill = 0x123456;
    SDL_FillRect(testEngine->getScreen(), nullptr, fill);
    // The torpedo is spent but has just moved, so this shows that visibility is tested in draw and
    // not in update.
    torpedo.draw();
    EXPECT_EQ(testEngine->getScreen()->w * testEngine->getScreen()->h,
              harness::countPixels(testEngine->getScreen(), fill));
    torpedo.visible = true;
    torpedo.draw();
    // Transparent image pixels leave the fill as it is, so the test asks for some changed pixels,
    // none of them outside the image's place, and not for a full rectangle.
    int changed = 0, outside = 0;
    for (int y = 0; y < testEngine->getScreen()->h; ++y)
        for (int x = 0; x < testEngine->getScreen()->w; ++x)
            if (harness::pixel(testEngine->getScreen(), x, y) != fill) {
                ++changed;
                // Drawn one pixel in from the drawing origin.
                if (x < 251 || x >= 251 + torpedoWidth() || y < 301 ||
                    y >= 301 + Torpedo::image.height())
                    ++outside;
            }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(0, outside);
}

TEST_F(TorpedoFlareTest, UnreleasedFlareIsInvisibleAndItsUpdateDoesNothing) {
    Flare flare(testEngine.get(), 100, 250);
    ASSERT_TRUE(Flare::image.loaded);
    EXPECT_EQ(ObjectKind::Flare, flare.kind);
    EXPECT_FALSE(flare.visible);
    EXPECT_FALSE(flare.sinking);
    EXPECT_DOUBLE_EQ(50.0, flare.speed);
    EXPECT_EQ(28, flare.drawWidth);
    EXPECT_EQ(28, flare.drawHeight);
    EXPECT_EQ(Flare::image.surface, flare.getImageSurface());

    // A recognisable rectangle shows whether update writes to it at all. The 5000 ms would outlast
    // a whole burn if the time were counted.
    flare.updateRect = {1, 2, 3, 4};
    flare.update(5000);
    EXPECT_DOUBLE_EQ(100.0, flare.x);
    EXPECT_DOUBLE_EQ(250.0, flare.y);
    EXPECT_EQ(0, flare.burnTime);
    EXPECT_DOUBLE_EQ(50.0, flare.speed);
    EXPECT_EQ(1, flare.updateRect.x); // not even marked
    EXPECT_EQ(100, flare.previousScreenX);
}

TEST_F(TorpedoFlareTest, FlareBurnsSteadyForThreeSecondsThenBurnsOutOverNineHundredMs) {
    // After 3000 ms the strip advances one 26-pixel frame per 100 ms: 3550 gives frame 5 at 130.
    // The last frame, at 234, still belongs to 3900 itself, and one millisecond more puts the
    // flare out.
    struct Case {
        int burnTime;
        int frameX;
        bool lit;
    } cases[] = {{0, 0, true},     {2999, 0, true},   {3000, 0, true},   {3099, 0, true},
                 {3100, 26, true}, {3550, 130, true}, {3899, 208, true}, {3900, 234, true},
                 {3901, 0, false}, {4500, 0, false}};
    for (const Case& c : cases) {
        Flare flare(testEngine.get(), 500, 200);
        flare.visible = flare.sinking = true;
        // Differs from the initial 50 so that the reset of the speed on burning out becomes
        // visible.
        flare.speed = 60.0;
        flare.burn(c.burnTime);
        EXPECT_EQ(c.frameX, flare.frameX) << c.burnTime;
        EXPECT_EQ(c.lit, flare.visible) << c.burnTime;
        EXPECT_EQ(c.lit, flare.sinking) << c.burnTime;
        EXPECT_EQ(c.lit ? c.burnTime : 0, flare.burnTime) << c.burnTime;
        EXPECT_DOUBLE_EQ(c.lit ? 60.0 : 50.0, flare.speed) << c.burnTime;
    }
}

TEST_F(TorpedoFlareTest, ReleasedFlareSinksAndDriftsFasterUntilSeventy) {
    Flare flare(testEngine.get(), 500, 200);
    flare.visible = flare.sinking = true;
    // Speed grows by 20 per second before the drift is computed. Using the old speed of 50 would
    // give x = 475. Sinking runs at a constant 20 px/s.
    flare.update(500); // speed 60, then 60 * 0.5 px left
    EXPECT_DOUBLE_EQ(60.0, flare.speed);
    EXPECT_DOUBLE_EQ(470.0, flare.x);
    EXPECT_DOUBLE_EQ(210.0, flare.y);
    EXPECT_EQ(470, flare.currentScreenX);
    EXPECT_EQ(210, flare.currentScreenY);
    // Marked over the place before the step and the new one.
    EXPECT_EQ(470, flare.updateRect.x);
    // The area is joined from old and new place: 30 pixels of drift plus the drawing width of 28.
    // Marking only the new place would leave the old picture standing.
    EXPECT_EQ(30 + 28, flare.updateRect.width);
    EXPECT_EQ(200, flare.updateRect.y);
    EXPECT_EQ(10 + 28, flare.updateRect.height);

    // The limit is tested before the increase and the result is not clamped, so 69.99 grows to
    // 71.99 and then stays there.
    flare.speed = 69.99; // the last increment overshoots
    flare.update(100);
    EXPECT_DOUBLE_EQ(71.99, flare.speed);
    flare.update(100);
    EXPECT_DOUBLE_EQ(71.99, flare.speed);

    // Lying on the sea floor it only drifts.
    flare.sinking = false;
    const double y = flare.y;
    flare.update(100);
    EXPECT_DOUBLE_EQ(y, flare.y);
}

TEST_F(TorpedoFlareTest, StepThatBurnsTheFlareOutStillMovesItOnceAndRaisesItsSpeed) {
    Flare flare(testEngine.get(), 500, 200);
    flare.visible = flare.sinking = true;
    // The 20 ms step ends at 3910, past the limit of 3900. Visibility is asked only at the start
    // of update, so after burning out the step still goes on to speed and drift, but finds sinking
    // already cleared.
    flare.burnTime = 3890;
    flare.speed = 69.9;
    flare.update(20);
    EXPECT_FALSE(flare.visible);
    EXPECT_FALSE(flare.sinking);
    EXPECT_EQ(0, flare.burnTime);
    EXPECT_DOUBLE_EQ(50.4, flare.speed);      // reset to 50, then this step's increment
    EXPECT_DOUBLE_EQ(500.0 - 1.008, flare.x); // drifted at the new speed
    EXPECT_DOUBLE_EQ(200.0, flare.y);         // no longer sinking in that step
    // x is 498.992 here, and truncation makes it 498.
    EXPECT_EQ(498, flare.currentScreenX);

    // Burning out left the speed at 50.4, so an explicit reset is what returns it to exactly 50.
    flare.reset();
    EXPECT_DOUBLE_EQ(50.0, flare.speed);
    EXPECT_FALSE(flare.visible);
    EXPECT_EQ(0, flare.frameX);
}

TEST_F(TorpedoFlareTest, ResetMakesABurningFlareUnreleased) {
    Flare flare(testEngine.get(), 500, 200);
    flare.visible = flare.sinking = true;
    // One long step is enough: 500 ms into the burn-out selects frame 5, giving reset a nonzero
    // frame and burn time to clear.
    flare.update(3500);
    ASSERT_EQ(130, flare.frameX);
    flare.reset();
    EXPECT_FALSE(flare.visible);
    EXPECT_FALSE(flare.sinking);
    EXPECT_EQ(0, flare.frameX);
    EXPECT_EQ(0, flare.burnTime);
    EXPECT_DOUBLE_EQ(50.0, flare.speed);
}

// Release places the flare at both its positions and lights it; a flare
// already burning is not moved. Settling stops the sinking, nothing else.
TEST_F(TorpedoFlareTest, ReleaseLightsTheFlareOnceAtItsPlace) {
    Flare flare(testEngine.get(), 500, 200);
    ASSERT_TRUE(flare.release(321, 123));
    EXPECT_TRUE(flare.visible);
    EXPECT_TRUE(flare.sinking);
    EXPECT_DOUBLE_EQ(321.0, flare.x);
    EXPECT_DOUBLE_EQ(123.0, flare.y);
    EXPECT_EQ(321, flare.currentScreenX);
    EXPECT_EQ(123, flare.currentScreenY);

    // The return value tells the caller whether the flare was placed. A refused release must leave
    // the coordinates alone, or a burning flare would jump.
    EXPECT_FALSE(flare.release(50, 60));
    EXPECT_DOUBLE_EQ(321.0, flare.x);
    EXPECT_DOUBLE_EQ(123.0, flare.y);

    flare.settle();
    EXPECT_FALSE(flare.sinking);
    EXPECT_TRUE(flare.visible);
    // Settling alone does not make the flare available again, as it is still burning; reset clears
    // that state, and the next release succeeds.
    flare.reset();
    EXPECT_TRUE(flare.release(50, 60));
    EXPECT_DOUBLE_EQ(50.0, flare.x);
}

// A diverted torpedo homes on its new target afresh, even one that had
// passed the old target; a spent one is gone.
TEST_F(TorpedoFlareTest, DivertTakesANewTargetAndSpendHidesTheTorpedo) {
    Target first(100, 290, 20, 20);
    Target second(900, 400, 20, 20);
    Torpedo torpedo(testEngine.get(), &first);
    // Set by hand in place of flying past the target. The flag has to be cleared by divert, since
    // it records a passage of the old target only.
    torpedo.targetPassed = true;
    torpedo.divert(&second);
    EXPECT_EQ(&second, torpedo.target);
    EXPECT_FALSE(torpedo.targetPassed);
    torpedo.spend();
    EXPECT_FALSE(torpedo.visible);
}

TEST_F(TorpedoFlareTest, FlareDrawsItsCurrentFrameOnlyWhileVisible) {
    const Uint32 fill = 0x123456;
    SDL_Surface* screen = testEngine->getScreen();
    Flare flare(testEngine.get(), 300, 300);
    SDL_FillRect(screen, nullptr, fill);
    flare.draw();
    EXPECT_EQ(screen->w * screen->h, harness::countPixels(screen, fill));

    flare.visible = true;
    // The first and the last frame of the strip. Frame 9 starts at 234, so an error in the source
    // offset would show there even when frame 0 looks right.
    for (int frame : {0, 9}) {
        flare.frameX = frame * 26;
        SDL_FillRect(screen, nullptr, fill);
        flare.draw();
        int inside = 0, outside = 0;
        for (int y = 0; y < screen->h; ++y)
            for (int x = 0; x < screen->w; ++x)
                if (harness::pixel(screen, x, y) != fill)
                    ++((x >= 300 && x < 326 && y >= 300 && y < 326) ? inside : outside);
        EXPECT_GT(inside, 0) << frame;
        EXPECT_EQ(0, outside) << frame; // one 26 x 26 frame, not the strip
    }
}

} // namespace
