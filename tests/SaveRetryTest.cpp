// Saves while another program holds the folder's lock, and saves that
// failed: the game's thread never waits for the lock, the game goes on, and
// what was not saved is tried again on later passes, at the next save and
// when the game ends, from every state, until it lands.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Files.h"
#include "GameHarness.h"
#include "HeldLock.h"
#include "StatusBar.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEscape = config::keys::quit;
constexpr int kM = config::keys::menu;
constexpr int kP = config::keys::play;
constexpr int kR = config::keys::restart;
constexpr int kS = config::keys::sound;

using files::log;
using files::readFile;
using files::writeFile;

std::string freshFolder(const std::string& name) {
    std::string folder = harness::tempPath(name);
    fs::create_directories(folder);
    return folder;
}

// A run of the session paused with 3 points, a distance of 815 and 65.7 s
// against a record of 2 on file.
void playToARecord(GameSession& s) {
    MyProjectMain& g = s.game;
    s.pass(0);
    s.tap(kP, 0);
    inside(g).rules.run().points = 3;
    inside(g).rules.run().distance = 815.9;
    inside(g).rules.run().playTime = 65.7;
    inside(g).rules.setNextMilestone(100000);
    s.pass(0);
}

const std::string kBefore = log(40, 2, "00:20");
const std::string kRecord = log(815, 3, "01:05");

} // namespace

// S pressed five times and the record paused while another program holds
// the lock: no pass waits for it (a wait would end with a "not saved" line),
// the game plays and draws on, and both files land once the lock is free.
TEST(SaveRetry, ALockHeldElsewhereHoldsUpNoPass) {
    const std::string folder = freshFolder("held");
    const std::string path = folder + "/highscore.log";
    const std::string settings = folder + "/settings.ini";
    writeFile(path, kBefore);
    GameSession s(11, path);
    MyProjectMain& g = s.game;
    int updates = 0;
    g.setWindowUpdateObserver([&](int, const SDL_Rect*) { ++updates; });
    playToARecord(s);
    HeldLock lock(folder);
    ASSERT_TRUE(lock.held);

    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i)
        s.tap(kS);
    EXPECT_TRUE(inside(g).sound.director().isMuted());
    s.tap(kP); // the pause's record meets the lock too
    ASSERT_EQ(inside(g).flow.state(), GameState::Paused);
    s.tap(kP);
    ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
    const int clock = g.gameTime();
    updates = 0;
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(s.pass(16));
    EXPECT_EQ(inside(g).flow.state(), GameState::Playing);
    EXPECT_EQ(g.gameTime(), clock + 30 * 16);
    EXPECT_EQ(updates, 30);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(fs::exists(settings));
    EXPECT_EQ(readFile(path), kBefore);
    EXPECT_TRUE(inside(g).records.recordSave().pending());
    EXPECT_TRUE(inside(g).records.settingSave().pending());

    lock.release();
    testing::internal::CaptureStderr();
    s.pass(16);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(readFile(settings), "sound=off\n");
    // The figures of the pause, a few metres on from where the run was set.
    EXPECT_NE(readFile(path).find("\npoints=3\n"), std::string::npos) << readFile(path);
    EXPECT_FALSE(inside(g).records.recordSave().pending());
    EXPECT_FALSE(inside(g).records.settingSave().pending());
}

// A record whose save failed is tried again when the game ends, from every
// state the player may quit in, and the player learns that it landed.
TEST(SaveRetry, AFailedSaveLandsWhenThePlayerQuits) {
    enum class Fault { Lock, MissingFolder };
    const struct {
        const char* name;
        Fault fault;
        int quitKeys[2]; // after the record's save (0: none)
        GameState quitFrom;
    } rows[] = {
        {"lock, quit from Paused", Fault::Lock, {0, 0}, GameState::Paused},
        {"lock, quit from GameOver", Fault::Lock, {0, 0}, GameState::GameOver},
        {"missing folder, quit from Paused", Fault::MissingFolder, {0, 0}, GameState::Paused},
        {"missing folder, quit from GameOver", Fault::MissingFolder, {0, 0}, GameState::GameOver},
        {"missing folder, quit from the menu", Fault::MissingFolder, {kM, 0}, GameState::Menu},
        {"missing folder, quit from a new run", Fault::MissingFolder, {kR, 0}, GameState::Playing},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string folder = freshFolder("retry") + "/records";
        const std::string path = folder + "/highscore.log";
        if (row.fault == Fault::Lock) {
            fs::create_directories(folder);
            writeFile(path, kBefore);
        }
        auto s = std::make_unique<GameSession>(13, path);
        MyProjectMain& g = s->game;
        auto lock = std::make_unique<HeldLock>(folder);
        ASSERT_EQ(lock->held, row.fault == Fault::Lock);
        testing::internal::CaptureStderr();
        playToARecord(*s);
        if (row.quitFrom == GameState::Paused)
            s->tap(kP, 0);
        else
            inside(g).rules.endRun(RunEnding::Crashed);
        for (int key : row.quitKeys)
            if (key)
                s->tap(key, 0);
        ASSERT_EQ(inside(g).flow.state(), row.quitFrom);
        const std::string told = testing::internal::GetCapturedStderr();
        if (row.fault == Fault::Lock) {
            EXPECT_EQ(told, "");
            EXPECT_EQ(readFile(path), kBefore);
        } else {
            EXPECT_EQ(told, "Highscore not saved to " + path + ": No such file or directory\n");
        }
        EXPECT_TRUE(inside(g).records.recordSave().pending());

        // Escape in the very pass the fault goes, so that only the end tries again.
        harness::pushKeyDown(kEscape);
        EXPECT_TRUE(s->pass(16));
        EXPECT_EQ(g.getExitCode(), 0);
        lock.reset();
        if (row.fault == Fault::MissingFolder)
            fs::create_directories(folder);
        testing::internal::CaptureStderr();
        s.reset();
        const std::string atEnd = testing::internal::GetCapturedStderr();
        EXPECT_EQ(readFile(path), kRecord);
        EXPECT_EQ(atEnd, row.fault == Fault::Lock ? std::string()
                                                  : "Highscore saved to " + path + " after all.\n");
    }
}

// Quitting while the lock is still held waits for it a bounded time, then
// says the record was not saved; the record on file is left as it was.
// Every kind of save pending under another program's lock (the record, the
// sound, a key binding, the screen): quitting waits at most the 4 s that
// the documentation promises in all, not 2 s for each. The bound on waiting
// is the behaviour here; the margin is for a busy machine.
TEST(SaveRetry, QuittingWithEverySavePendingWaitsAtMostFourSeconds) {
    const std::string folder = freshFolder("all-stuck");
    const std::string path = folder + "/highscore.log";
    writeFile(path, kBefore);
    HeldLock lock(folder);
    ASSERT_TRUE(lock.held);
    auto s = std::make_unique<GameSession>(17, path);
    s->pass(0);
    s->tap(config::keys::keysPanel, 0);
    s->tap(SDLK_RETURN, 0);
    s->tap(SDLK_1, 0);
    s->tap(kEscape, 0);
    s->tap(config::keys::fullscreen, 0);
    s->tap(kS, 0);
    playToARecord(*s);
    s->tap(kP, 0);
    ASSERT_EQ(inside(s->game).flow.state(), GameState::Paused);
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    s.reset();
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    const std::string said = testing::internal::GetCapturedStderr();
    std::printf("quitting with every save under the lock waited %lld ms\n",
                static_cast<long long>(waited));
    EXPECT_NE(said.find("Highscore not saved to " + path + ": locked by another program\n"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("not saved to " + folder + "/settings.ini: locked by another program\n"),
              std::string::npos)
        << said;
    EXPECT_LT(waited, 4000 + 2000) << said;
    EXPECT_EQ(readFile(path), kBefore);
}

TEST(SaveRetry, QuittingWaitsForTheLockOnlySoLong) {
    const std::string folder = freshFolder("stuck");
    const std::string path = folder + "/highscore.log";
    writeFile(path, kBefore);
    auto s = std::make_unique<GameSession>(17, path);
    playToARecord(*s);
    HeldLock lock(folder);
    ASSERT_TRUE(lock.held);
    s->tap(kP, 0);
    ASSERT_EQ(inside(s->game).flow.state(), GameState::Paused);
    testing::internal::CaptureStderr();
    s.reset();
    // The run's file is not kept either, and says so without waiting.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Highscore not saved to " + path + ": locked by another program\n" +
                  "Run not kept in " + folder + "/runs/: locked by another program\n");
    EXPECT_EQ(readFile(path), kBefore);
}
