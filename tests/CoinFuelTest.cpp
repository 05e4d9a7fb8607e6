// Coins and fuel cans: construction from the class picture, the drift to the
// left and drawing only while present.
#include <gtest/gtest.h>

#include <memory>

#include "BaseEngine.h"
#include "Coin.h"
#include "Fuel.h"
#include "Harness.h"

namespace {

// Shared by every test here: SetUpTestSuite makes and starts it before a suite's first test, and
// TearDownTestSuite destroys it after the last. Items get its raw pointer, so each test keeps its
// item as a local that dies first.
std::unique_ptr<BaseEngine> engine;

// Gives a class, its kind and its picture under names that FuelKind repeats, so one test body
// serves both.
struct CoinKind {
    using Item = Coin;
    static constexpr ObjectKind kind = ObjectKind::Coin;
    static Image& image() { return Coin::image; }
};
struct FuelKind {
    using Item = Fuel;
    static constexpr ObjectKind kind = ObjectKind::Fuel;
    static Image& image() { return Fuel::image; }
};

template <typename T> class CollectableTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        harness::initVideo();
        engine = std::make_unique<BaseEngine>(50);
        // ASSERT needs a function returning void, which this is; a non-zero result means the
        // engine did not start.
        ASSERT_EQ(0, engine->start("t", 1100, 750, "", 20));
    }
    static void TearDownTestSuite() {
        engine->shutDown();
        // Left null, so the next suite's setup starts with a new engine.
        engine.reset();
    }
};

using Kinds = ::testing::Types<CoinKind, FuelKind>;
// Each test below runs twice, once per kind, and each kind is a suite with its own setup and
// teardown.
TYPED_TEST_SUITE(CollectableTest, Kinds);

// Pixels of the screen that differ from fill, inside and outside a rectangle.
struct Changed {
    int inside = 0;
    int outside = 0;
};
// Only the low 24 bits are compared, so fill must have a zero top byte.
Changed changedPixels(SDL_Surface* s, Uint32 fill, int rx, int ry, int rw, int rh) {
    Changed c;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if ((harness::pixel(s, x, y) & 0xFFFFFF) != fill) {
                // Half-open on both axes: rx 40 with rw 10 covers columns 40 to 49.
                bool in = x >= rx && x < rx + rw && y >= ry && y < ry + rh;
                ++(in ? c.inside : c.outside);
            }
    return c;
}

TYPED_TEST(CollectableTest, IsBuiltAtItsPositionAndSizedOnePixelLargerThanItsPicture) {
    typename TypeParam::Item item(engine.get(), 300, 200);
    SDL_Surface* picture = TypeParam::image().surface;
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(TypeParam::kind, item.kind);
    EXPECT_TRUE(item.visible);
    EXPECT_EQ(300, item.currentScreenX);
    EXPECT_EQ(300, item.previousScreenX);
    EXPECT_EQ(200, item.currentScreenY);
    EXPECT_EQ(200, item.previousScreenY);
    EXPECT_DOUBLE_EQ(300.0, item.x);
    EXPECT_DOUBLE_EQ(200.0, item.y);
    EXPECT_EQ(picture->w + 1, item.drawWidth);
    EXPECT_EQ(picture->h + 1, item.drawHeight);
    EXPECT_EQ(picture, item.getImageSurface());

    // The picture is shared, not loaded again by the next item.
    typename TypeParam::Item second(engine.get(), 0, 0);
    EXPECT_EQ(picture, TypeParam::image().surface);
}

TYPED_TEST(CollectableTest, DriftsSeventyPixelsPerSecondHoweverTheTimeIsSplit) {
    // Each row adds up to 1000 ms, so every split must move an item by 70, from 500 to 430.
    const std::vector<std::vector<int>> splits = {
        {1000}, {500, 500}, {16, 16, 16, 16, 936}, {1, 999}, {333, 333, 334}};
    for (const auto& steps : splits) {
        typename TypeParam::Item item(engine.get(), 500, 150);
        for (int ms : steps)
            item.update(ms);
        EXPECT_NEAR(430.0, item.x, 1e-9);
        // A sum ending a hair below 430 and cut to an int would show 429 here.
        EXPECT_EQ(430, item.currentScreenX);
        EXPECT_DOUBLE_EQ(150.0, item.y);
        EXPECT_EQ(150, item.currentScreenY);
    }
}

TYPED_TEST(CollectableTest, DrawnXIsTruncatedTowardZeroAndTheRedrawAreaCoversBothPlaces) {
    typename TypeParam::Item item(engine.get(), 0, 150);
    item.x = 6.5;
    item.currentScreenX = 6;
    item.previousScreenX = 6;
    item.update(100); // 6.5 - 7 = -0.5
    EXPECT_DOUBLE_EQ(-0.5, item.x);
    // Rounding down would give -1 instead.
    EXPECT_EQ(0, item.currentScreenX);
    // Marked from the old place (6) to the new one (0).
    EXPECT_EQ(0, item.updateRect.x);
    EXPECT_EQ(150, item.updateRect.y);
    // The six columns moved plus the draw width.
    EXPECT_EQ(6 + item.drawWidth, item.updateRect.width);
    EXPECT_EQ(item.drawHeight, item.updateRect.height);
    EXPECT_EQ(0, item.previousScreenX);
}

TYPED_TEST(CollectableTest, KeepsMovingWhenCollected) {
    typename TypeParam::Item item(engine.get(), 200, 150);
    item.visible = false;
    item.update(1000);
    EXPECT_NEAR(130.0, item.x, 1e-9);
    EXPECT_EQ(130, item.currentScreenX);
}

TYPED_TEST(CollectableTest, DrawsItsPictureOnlyWhilePresent) {
    const Uint32 fill = 0x123456;
    SDL_Surface* screen = engine->getScreen();
    SDL_Surface* picture = TypeParam::image().surface;
    ASSERT_NE(nullptr, picture);

    typename TypeParam::Item item(engine.get(), 40, 150);
    item.x = 40.75; // drawn at the truncated position
    SDL_FillRect(screen, nullptr, fill);
    item.draw();
    Changed c = changedPixels(screen, fill, 40, 150, picture->w, picture->h);
    // No exact count, because picture pixels that are transparent or equal to fill do not count as
    // changed.
    EXPECT_GT(c.inside, 0);
    // The extra pixel of the draw size is only refreshed, never painted.
    EXPECT_EQ(0, c.outside);

    item.visible = false;
    SDL_FillRect(screen, nullptr, fill);
    item.draw();
    // An empty rectangle contains no pixel, so every changed pixel of the screen lands in outside.
    c = changedPixels(screen, fill, 0, 0, 0, 0);
    EXPECT_EQ(0, c.outside);
}

} // namespace
