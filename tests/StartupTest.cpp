// Engine start-up: the successful path and the two failures with their
// exit codes and messages, each failure in a child process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "BaseEngine.h"
#include "EngineProbe.h"
#include "Harness.h"

namespace {

class RecordingEngine : public BaseEngine {
  public:
    RecordingEngine() : BaseEngine(50) {}
    int setUps = 0;
    int setUpGame() override {
        ++setUps;
        return BaseEngine::setUpGame();
    }
};

// Starts an engine and folds what happened into an exit code:
// start's result * 10, + 1 when setUpGame ran, + 2 when key states exist.
int startAndReport(int width, int height) {
    int code;
    {
        RecordingEngine engine;
        int result = engine.start("Startup test", width, height, "", 20);
        code = result * 10 + engine.setUps + (inside(engine).keyStates ? 2 : 0);
        engine.shutDown();
    }
    return code;
}

class StartupFailure : public ::testing::Test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The impossible video mode asks the allocator for an absurd size;
        // the child must see that as a failed allocation.
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        setenv("ASAN_OPTIONS",
               (asan + (asan.empty() ? "" : ":") + "allocator_may_return_null=1").c_str(), 1);
    }
};

// The rest of the line: on Windows googletest has only its own simple
// regular expressions, without bracket expressions.
#ifdef _WIN32
const std::string restOfLine = ".+\\n";
#else
const std::string restOfLine = "[^\n]+\n";
#endif

TEST_F(StartupFailure, AVideoDriverThatDoesNotExistEndsWithCodeOne) {
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            SDL_Quit();
            std::exit(startAndReport(100, 80));
        },
        testing::ExitedWithCode(10), "Unable to init SDL: " + restOfLine);
}

TEST_F(StartupFailure, AVideoModeThatCannotBeSetEndsWithCodeTwo) {
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            std::exit(startAndReport(40000, 20000));
        },
        testing::ExitedWithCode(20), "Unable to set up video: " + restOfLine);
}

class Startup : public ::testing::Test {
  protected:
    void SetUp() override {
        harness::initVideo();
        harness::drainEvents();
    }
};

TEST_F(Startup, StartOpensTheWindowAndSetsUpTheGameOnce) {
    RecordingEngine engine;
    ASSERT_EQ(engine.start("Startup test", 160, 120, "", 20), 0);
    EXPECT_EQ(engine.getWidth(), 160);
    EXPECT_EQ(engine.getHeight(), 120);
    EXPECT_EQ(engine.setUps, 1);

    ASSERT_NE(engine.getScreen(), nullptr);
    EXPECT_EQ(engine.getScreen()->w, 160);
    EXPECT_EQ(engine.getScreen()->h, 120);
    EXPECT_EQ(engine.getScreen()->format->BitsPerPixel, 32);

    // The background has the screen's layout: 0xRRGGBB pixel values.
    ASSERT_NE(engine.getBackground(), nullptr);
    EXPECT_EQ(engine.getBackground()->w, 160);
    EXPECT_EQ(engine.getBackground()->h, 120);
    EXPECT_EQ(engine.getBackground()->format->BitsPerPixel, 32);
    EXPECT_EQ(engine.getBackground()->format->Rmask, 0xFF0000u);
    EXPECT_EQ(engine.getBackground()->format->Gmask, 0x00FF00u);
    EXPECT_EQ(engine.getBackground()->format->Bmask, 0x0000FFu);
    EXPECT_EQ(engine.getScreen()->format->Rmask, 0xFF0000u);
    // The default background is yellow.
    EXPECT_EQ(harness::countPixels(engine.getBackground(), 0xFFFF00), 160 * 120);

    ASSERT_NE(inside(engine).keyStates, nullptr);
    for (int key = 0; key < 324; ++key)
        ASSERT_EQ(inside(engine).keyStates[key], 0) << key;

    char* title = nullptr;
    char* icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "Startup test");
    EXPECT_EQ(icon, nullptr);

    EXPECT_EQ(engine.getExitCode(), -1);
    EXPECT_TRUE(inside(engine).redrawNeeded);
    EXPECT_TRUE(inside(engine).wholeRedrawNeeded);
    engine.shutDown();
}

// A game whose set-up fails (a class picture missing) is not reported as
// started: start passes the failure on, after the engine's own checks.
TEST_F(Startup, ASetUpThatFailsIsStartsResult) {
    struct FailingSetUp : BaseEngine {
        FailingSetUp() : BaseEngine(50) {}
        int setUpGame() override { return 1; }
    } engine;
    EXPECT_EQ(engine.start("Startup test", 160, 120, "", 20), BaseEngine::setUpFailed);
    EXPECT_NE(BaseEngine::setUpFailed, 0);
    engine.shutDown();
}

TEST_F(Startup, AFreshEngineHasItsInitialValues) {
    BaseEngine engine(50);
    EXPECT_EQ(engine.getExitCode(), -1);
    EXPECT_EQ(inside(engine).updateRectCapacity, 52);
    EXPECT_EQ(inside(engine).updateRectCount, 0);
    EXPECT_TRUE(engine.getObjects().empty());
    EXPECT_EQ(inside(engine).keyStates, nullptr);
    EXPECT_EQ(engine.getScreen(), nullptr);
    EXPECT_EQ(engine.getDefaultFont(), nullptr);
    EXPECT_EQ(engine.keyState(5), 0);
    EXPECT_FALSE(inside(engine).screenLocked);
}

} // namespace
