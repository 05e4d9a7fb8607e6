// Displayable objects: redraw areas, the default drawing and erasing, the
// background copies, and pictures.
#include <gtest/gtest.h>

#include "BaseEngine.h"
#include "DisplayableObject.h"
#include "EngineProbe.h"
#include "Harness.h"
#include "Image.h"
#include "ImageSurface.h"

namespace {

// The colour the default DisplayableObject::draw paints with; counting its pixels measures what
// was drawn.
constexpr Uint32 magenta = 0xFF00FF;
constexpr Uint32 sea = 0x123456;

// Calls the drawing and erasing methods directly on a started 120 x 90 engine, without running
// passes. The screen begins black and the background sea, so a sea pixel on the screen shows a
// background copy and a magenta one shows drawing.
class EngineObjects : public ::testing::Test {
  protected:
    static constexpr int W = 120;
    static constexpr int H = 90;

    void SetUp() override {
        harness::initVideo();
        harness::useControlledClock();
        harness::drainEvents();
        ASSERT_EQ(engine.start("Objects test", W, H, "", 20), 0);
        SDL_FillRect(engine.getScreen(), nullptr, 0);
        SDL_FillRect(engine.getBackground(), nullptr, sea);
    }
    void TearDown() override { engine.shutDown(); }

    BaseEngine engine{50};
};

// Gives the raw area as "x,y,width,height", before the cut to the window, so negative positions
// show.
std::string rectOf(const DisplayableObject& o) {
    return std::to_string(o.updateRect.x) + "," + std::to_string(o.updateRect.y) + "," +
           std::to_string(o.updateRect.width) + "," + std::to_string(o.updateRect.height);
}

TEST_F(EngineObjects, RedrawAreaCoversThePreviousAndTheCurrentPlace) {
    DisplayableObject o(&engine);
    o.previousScreenX = 10;
    o.previousScreenY = 20;
    o.currentScreenX = 15;
    o.currentScreenY = 18;
    o.drawWidth = 8;
    o.drawHeight = 6;
    o.markRedrawArea();
    // x runs from the old 10 to 15 + 8 = 23, which is 13 wide; y runs from the new 18 to 20 + 6 =
    // 26, which is 8 high. Marking then makes the current place the previous one, so a second call
    // covers just the 8 x 6 object.
    EXPECT_EQ(rectOf(o), "10,18,13,8");
    EXPECT_EQ(o.previousScreenX, 15);
    EXPECT_EQ(o.previousScreenY, 18);
    o.markRedrawArea();
    EXPECT_EQ(rectOf(o), "15,18,8,6");

    // Offsets shift the drawn area at both places.
    o.drawOffsetX = 2;
    o.drawOffsetY = -3;
    o.currentScreenX = 5;
    o.currentScreenY = 30;
    o.markRedrawArea();
    // The old place 15,18 shifts to 17,15 and the new place 5,30 to 7,27. Together they cover x 7
    // to 25 and y 15 to 33.
    EXPECT_EQ(rectOf(o), "7,15,18,18");
}

TEST_F(EngineObjects, NewObjectsReportAnEmptyAreaUntilMarked) {
    DisplayableObject o(&engine);
    EXPECT_FALSE(o.visible);
    EXPECT_EQ(o.engine, &engine);
    // Filled with sevens to show that getUpdateRect writes all four fields even when there is no
    // area to report.
    SDL_Rect r = {7, 7, 7, 7};
    o.getUpdateRect(&r);
    EXPECT_EQ(r.x, -1);
    EXPECT_EQ(r.y, -1);
    EXPECT_EQ(r.w, 0);
    EXPECT_EQ(r.h, 0);
}

TEST_F(EngineObjects, DefaultDrawPaintsTheVisiblePartOfItsArea) {
    DisplayableObject o(&engine);
    // A new object sits at -1,-1 and is 10 x 10, so columns and rows 0 to 8 are visible: 9 x 9 =
    // 81 pixels.
    o.draw();
    EXPECT_EQ(harness::countPixels(engine.getScreen(), magenta), 81);
    EXPECT_EQ(harness::pixel(engine.getScreen(), 0, 0), magenta);
    EXPECT_EQ(harness::pixel(engine.getScreen(), 8, 8), magenta);
    EXPECT_NE(harness::pixel(engine.getScreen(), 9, 8), magenta);
    EXPECT_EQ(rectOf(o), "-1,-1,10,10");

    SDL_FillRect(engine.getScreen(), nullptr, 0);
    o.currentScreenX = W - 4;
    o.currentScreenY = H - 3;
    o.draw();
    EXPECT_EQ(harness::countPixels(engine.getScreen(), magenta), 4 * 3);
    // The first draw left -1,-1 as the previous place, so the area reaches from -1 to 116 + 10 =
    // 126, which is 127 wide.
    EXPECT_EQ(rectOf(o), std::to_string(-1) + ",-1," + std::to_string(W - 4 + 11) + "," +
                             std::to_string(H - 3 + 11));
}

TEST_F(EngineObjects, EraseRestoresTheBackgroundWhereTheObjectWasDrawn) {
    DisplayableObject o(&engine);
    o.previousScreenX = 20;
    o.previousScreenY = 30;
    o.currentScreenX = 60;
    o.drawOffsetX = 1;
    o.drawOffsetY = 2;
    o.drawWidth = 3;
    o.drawHeight = 4;
    o.erase();
    // The copy starts at the previous place plus the offset, 21,32, and is 3 x 4 pixels. The
    // current x of 60 plays no part.
    EXPECT_EQ(harness::countPixels(engine.getScreen(), sea), 12);
    EXPECT_EQ(harness::pixel(engine.getScreen(), 21, 32), sea);
    EXPECT_EQ(harness::pixel(engine.getScreen(), 23, 35), sea);

    SDL_FillRect(engine.getScreen(), nullptr, 0);
    o.previousScreenX = -6;
    o.previousScreenY = -7;
    o.drawWidth = 10;
    o.drawHeight = 10;
    o.erase();
    // Only columns 0..4 and rows 0..4 lie on the screen.
    EXPECT_EQ(harness::countPixels(engine.getScreen(), sea), 25);
    EXPECT_EQ(harness::pixel(engine.getScreen(), 4, 4), sea);
}

TEST_F(EngineObjects, WholeBackgroundCopyCoversTheScreen) {
    engine.copyWholeBackground();
    EXPECT_EQ(harness::countPixels(engine.getScreen(), sea), W * H);
}

// A locked screen refuses blits: the copies release it while render holds
// it, and take it again afterwards.
TEST_F(EngineObjects, BackgroundCopiesReleaseAndRetakeALockedScreen) {
    CLASSIC_SDL_ONLY("its lock counts of a software screen");
    SDL_Surface* lockable = harness::makeSurface(W, H);
    lockable->flags |= SDL_ASYNCBLIT;
    SDL_FillRect(lockable, nullptr, 0);
    SDL_Surface* realScreen = engine.getScreen();
    inside(engine).screen = lockable;
    // The test plays render's part: it takes the lock and sets the flag together, so that both
    // describe the same state.
    ASSERT_EQ(SDL_LockSurface(lockable), 0);
    inside(engine).screenLocked = true;

    engine.copyBackgroundRect(10, 10, 5, 5);
    // A count of 1 shows that the release was matched by a new lock, and the 25 pixels below that
    // the blit was not refused.
    EXPECT_EQ(lockable->locked, 1);
    EXPECT_EQ(harness::countPixels(lockable, sea), 25);
    engine.copyWholeBackground();
    EXPECT_EQ(lockable->locked, 1);
    EXPECT_EQ(harness::countPixels(lockable, sea), W * H);
    EXPECT_TRUE(inside(engine).screenLocked);

    SDL_UnlockSurface(lockable);
    inside(engine).screenLocked = false;
    inside(engine).screen = realScreen;
    SDL_FreeSurface(lockable);
}

// ---- Pictures ----

class Pictures : public ::testing::Test {
  protected:
    void SetUp() override {
        harness::initVideo();
        SDL_Surface* s = harness::makeSurface(4, 4);
        // Red holds x + 1 and green y + 1, so a pixel's colour tells its place and none is black:
        // (1,2) is 0x020300.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                harness::setPixel(s, x, y, 0x010000 * (x + 1) + 0x000100 * (y + 1));
        path = harness::tempPath("picture.bmp");
        ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
        SDL_FreeSurface(s);
    }
    std::string path;
};

TEST_F(Pictures, LoadingAndCopyingAPart) {
    Image image;
    EXPECT_FALSE(image.loaded);
    EXPECT_EQ(image.width(), 0);
    ASSERT_TRUE(image.load(path.c_str()));
    EXPECT_TRUE(image.loaded);
    EXPECT_EQ(image.width(), 4);
    EXPECT_EQ(image.height(), 4);

    SDL_Surface* target = harness::makeSurface(20, 20);
    SDL_FillRect(target, nullptr, 0);
    // Takes the 2 x 2 part at 1,2 and puts it at 10,11, so source pixel (2,3) lands on 11,12 as
    // 0x030400.
    EXPECT_EQ(image.blitTo(target, 1, 2, 10, 11, 2, 2), 0);
    EXPECT_EQ(harness::pixel(target, 10, 11) & 0xFFFFFF, 0x020300u);
    EXPECT_EQ(harness::pixel(target, 11, 12) & 0xFFFFFF, 0x030400u);
    EXPECT_EQ(harness::countPixels(target, 0), 400 - 4);
    SDL_FreeSurface(target);
}

TEST_F(Pictures, AMissingPictureLeavesNothingLoaded) {
    ImageSurface picture;
    testing::internal::CaptureStderr();
    // load tells of a failure by its result alone; the message on stderr comes from require.
    EXPECT_FALSE(picture.load("../resources/no-such-picture.png"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(picture.loaded);
    EXPECT_EQ(picture.surface, nullptr);
    EXPECT_EQ(picture.width(), 0);
    EXPECT_EQ(picture.height(), 0);
}

TEST_F(Pictures, RequireLoadsOnceAndNamesAMissingFile) {
    Image image;
    ASSERT_TRUE(image.require(path.c_str()));
    SDL_Surface* first = image.surface;
    EXPECT_TRUE(image.require(path.c_str()));
    EXPECT_EQ(image.surface, first);

    Image missing;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(missing.require("../resources/no-such-picture.png"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unable to load picture: ../resources/no-such-picture.png\n");
    EXPECT_EQ(missing.surface, nullptr);
}

// Moves two pixels left per update and paints an 8 x 6 block.
class Mover : public DisplayableObject {
  public:
    using DisplayableObject::DisplayableObject;
    // The old place is noted before the move, so the marked area covers both places.
    void update(int) override {
        previousScreenX = currentScreenX;
        currentScreenX -= 2;
        markRedrawArea();
    }
    void draw() override {
        SDL_Rect r = {static_cast<Sint16>(currentScreenX), static_cast<Sint16>(currentScreenY), 8,
                      6};
        SDL_FillRect(engine->getScreen(), &r, magenta);
    }
};

// A move longer than the one spare pixel of the drawn area must not leave a
// strip of the old drawing behind.
TEST_F(EngineObjects, FastMovesLeaveNoTrail) {
    Mover m(&engine);
    m.currentScreenX = m.previousScreenX = 80;
    m.currentScreenY = m.previousScreenY = 40;
    m.drawWidth = 9;
    m.drawHeight = 7;
    // m lives on the stack, so it is put into the list directly and has to be taken out again
    // before the engine deletes what it lists.
    inside(engine).objects = {&m};
    for (int i = 0; i < 10; ++i) {
        engine.updateObjects(16);
        // render draws nothing without a request. The first round still redraws the whole window;
        // the other nine take the changes-only path, where a trail could appear.
        inside(engine).redrawNeeded = true;
        engine.render();
    }
    // Ten moves of 2 take x from 80 to 60. A strip left behind would raise the count above 48.
    EXPECT_EQ(harness::countPixels(engine.getScreen(), magenta), 8 * 6);
    EXPECT_EQ(harness::pixel(engine.getScreen(), 60, 40), magenta);
    inside(engine).objects.clear(); // not the engine's to delete
}

} // namespace
