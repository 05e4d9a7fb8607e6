// The record keeper on its own: the record written only when beaten, a
// damaged best read as none, the settings beside the record, and nothing
// kept at all without a path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BaseEngine.h"
#include "Harness.h"
#include "HeldLock.h"
#include "HighscoreFile.h"
#include "RecordKeeper.h"
#include "RunModel.h"
#include "Settings.h"
#include "SettingsFile.h"

namespace {

// A folder of its own, so the settings file beside the record is its own too.
std::string freshRecordPath() {
    const std::string folder = harness::tempPath("records");
    std::filesystem::create_directories(folder);
    return folder + "/highscore.log";
}

RunModel runOf(int points, int highscore, double distance = 0.0, double playTime = 0.0) {
    RunModel run;
    run.points = points;
    run.highscore = highscore;
    run.distance = distance;
    run.playTime = playTime;
    return run;
}

struct Record {
    int distance = -1;
    int points = -1;
    std::string time;
};

Record readBack(RecordKeeper& keeper) {
    Record r;
    keeper.readHighscore(r.distance, r.points, r.time);
    return r;
}

} // namespace

TEST(RecordKeeper, WritesTheRunOnlyWhenItsHighscoreBeatsTheBest) {
    struct Case {
        const char* what;
        int best;
        int highscore;
        bool written;
    };
    const Case cases[] = {
        {"beaten", 3, 4, true},
        {"equalled", 4, 4, false},
        {"below", 5, 4, false},
        {"a negative best is never beaten", -1, 4, false},
    };
    for (const Case& c : cases) {
        RecordKeeper keeper;
        keeper.setPath(freshRecordPath());
        RunModel run = runOf(4, c.highscore, 123.9, 61.0);
        run.best = c.best;
        EXPECT_EQ(keeper.writeIfBeaten(run), c.written) << c.what;
        keeper.keepAtExit(nullptr);
        EXPECT_EQ(std::filesystem::exists(keeper.path()), c.written) << c.what;
        if (c.written) {
            const Record r = readBack(keeper);
            EXPECT_EQ(r.distance, 123) << c.what;
            EXPECT_EQ(r.points, 4) << c.what;
            EXPECT_FALSE(r.time.empty()) << c.what;
        }
    }
}

TEST(RecordKeeper, ReadsTheBestOnRecordAndADamagedOneAsNone) {
    RecordKeeper keeper;
    keeper.setPath(freshRecordPath());
    EXPECT_EQ(keeper.readBest(), 0); // no file yet
    keeper.writeHighscore(10, 7, "00:10");
    EXPECT_EQ(keeper.readBest(), 7);
    // A damaged file, as another program might leave it.
    std::ofstream(keeper.path(), std::ios::trunc) << HighscoreFile::compose(10, -5, "00:10");
    EXPECT_EQ(keeper.readBest(), 0);
}

TEST(RecordKeeper, ARunUnderWayAtTheEndIsKept) {
    RecordKeeper keeper;
    keeper.setPath(freshRecordPath());
    const RunModel run = runOf(2, 2, 50.0);
    keeper.keepAtExit(&run);
    EXPECT_EQ(readBack(keeper).points, 2);
}

static bool soundOnIn(const std::string& path) {
    Settings settings;
    settings.load(path);
    return settings.isOn(Setting::Sound);
}

TEST(RecordKeeper, SettingsGoBesideTheRecord) {
    RecordKeeper keeper;
    keeper.setPath(freshRecordPath());
    const std::string settings = keeper.settingsPath();
    EXPECT_EQ(std::filesystem::path(settings).parent_path(),
              std::filesystem::path(keeper.path()).parent_path());
    keeper.settings().setOn(Setting::Sound, false);
    EXPECT_FALSE(keeper.settingSave().pending());
    EXPECT_FALSE(soundOnIn(settings));
    keeper.settings().setOn(Setting::Sound, true);
    EXPECT_TRUE(soundOnIn(settings));
}

TEST(RecordKeeper, WithoutAPathNothingIsKept) {
    RecordKeeper keeper;
    keeper.setPath("");
    EXPECT_TRUE(keeper.settingsPath().empty());
    EXPECT_EQ(keeper.readBest(), 0);
    const RunModel run = runOf(9, 9);
    keeper.keepAfterRun(run);
    keeper.settings().setOn(Setting::Sound, false);
    keeper.settings().setOn(Setting::Fullscreen, true);
    keeper.keepAtExit(&run);
    EXPECT_FALSE(keeper.recordSave().pending());
    EXPECT_FALSE(keeper.settingSave().pending());
}

// Every setting that met another program's lock gets its last try at the
// end, the key bindings as well as the sound and the screen.
TEST(RecordKeeper, SettingsThatMetALockAreKeptAtTheEnd) {
    RecordKeeper keeper;
    keeper.setPath(freshRecordPath());
    const std::string folder = std::filesystem::path(keeper.path()).parent_path().string();
    HeldLock lock(folder);
    ASSERT_TRUE(lock.held);
    keeper.settings().setOn(Setting::Sound, false);
    keeper.settings().changeLines({{"key.flare", "g"}}, "Key settings");
    EXPECT_TRUE(keeper.settingSave().pending());
    lock.release();
    keeper.keepAtExit(nullptr);
    EXPECT_FALSE(keeper.settingSave().pending());
    EXPECT_FALSE(soundOnIn(keeper.settingsPath()));
    std::ifstream in(keeper.settingsPath());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("key.flare=g"), std::string::npos) << text;
}

// Lines changed while another program holds the lock wait in the file's one
// pending save and land together, the file's other lines kept.
TEST(RecordKeeper, SettingsChangedUnderALockLandInOneSave) {
    RecordKeeper keeper;
    keeper.setPath(freshRecordPath());
    std::ofstream(keeper.settingsPath()) << "fps=45\n# a note\n";
    Settings& settings = keeper.settings();
    HeldLock lock(std::filesystem::path(keeper.path()).parent_path());
    ASSERT_TRUE(lock.held);
    settings.setOn(Setting::Sound, false);
    settings.setOn(Setting::Fullscreen, true);
    settings.changeLines({{"key.flare", "g"}}, "Key settings");
    settings.setOn(Setting::Sound, true);
    EXPECT_TRUE(keeper.settingSave().pending());
    lock.release();
    keeper.retryPending(); // met the lock: tried again on the next pass
    EXPECT_FALSE(keeper.settingSave().pending());
    std::ifstream in(keeper.settingsPath());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "fps=45\n# a note\nsound=on\nfullscreen=on\nkey.flare=g\n");
}

// Whatever a save writes, the time it takes is the game's own, skipped by
// the game clock: a clock moving 7 ms at each read times every one.
namespace {
Uint32 movingTicks = 0;
Uint32 movingClock() {
    return movingTicks += 7;
}
} // namespace

TEST(RecordKeeper, EverySavesTimeIsTheGamesOwn) {
    const struct {
        const char* what;
        void (*save)(RecordKeeper&);
    } cases[] = {
        {"record", [](RecordKeeper& k) { k.writeIfBeaten(runOf(5, 5)); }},
        {"sound", [](RecordKeeper& k) { k.settings().setOn(Setting::Sound, false); }},
        {"screen", [](RecordKeeper& k) { k.settings().setOn(Setting::Fullscreen, true); }},
        {"keys",
         [](RecordKeeper& k) {
             k.settings().changeLines({{"key.flare", "g"}}, "Key settings");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordKeeper keeper;
        keeper.setPath(freshRecordPath());
        keeper.settings();
        BaseEngine::setTickSource(movingClock);
        c.save(keeper);
        const Uint32 later = movingTicks + 1000;
        BaseEngine::setTickSource(nullptr);
        EXPECT_EQ(keeper.takeSpentBy(later), 7u);
        EXPECT_EQ(keeper.takeSpentBy(later), 0u); // forgotten once taken
    }
}
