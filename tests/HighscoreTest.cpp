// The highscore log: the reader's rules, the writer's format and safe
// replacement, and the moments at which the game writes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Coin.h"
#include "Files.h"
#include "GameHarness.h"
#include "GameObjectManager.h"
#include "NavalMine.h"
#include "StatusBar.h"
#include "Submarine.h"

namespace {

constexpr int kEscape = config::keys::quit;
constexpr int kM = config::keys::menu;
constexpr int kP = config::keys::play;
constexpr int kR = config::keys::restart;

using files::log;
using files::readFile;
using files::writeFile;

} // namespace

// The reader writes through its three references just for values it could read and leaves the rest
// alone. Each row therefore checks which of the three changed as well as the new values.
TEST(HighscoreReader, ReadsWhatTheRulesAllow) {
    // Neither -77 nor the text "keep" occurs in any row's file, so a value left alone cannot be
    // confused with one that was read.
    const int unchanged = -77;
    const struct {
        const char* name;
        const char* content; // null: no file at all
        // Numbers are read from the front of the value: "12abc" and "12.7" both give 12. Values
        // beyond int are refused, not clamped, as -2147483649 shows. The lowest int is written as
        // -2147483647 - 1 in its row because 2147483648 alone does not fit an int.
        int distance;
        int points;
        const char* time;
    } rows[] = {
        {"the game's own log", "[HIGHSCORE]\ndistance=815\npoints=12\ntime=01:05\n", 815, 12,
         "01:05"},
        {"missing file", nullptr, unchanged, unchanged, "keep"},
        {"empty file", "", unchanged, unchanged, "keep"},
        {"header with a trailing blank", "[HIGHSCORE] \npoints=5\n", unchanged, unchanged, "keep"},
        {"header in lower case", "[highscore]\npoints=5\n", unchanged, unchanged, "keep"},
        {"lines before the header are ignored", "points=3\ndistance=9\n[HIGHSCORE]\npoints=4\n",
         unchanged, 4, "keep"},
        {"keys in any order", "[HIGHSCORE]\ntime=9:99\npoints=9\ndistance=2\n", 2, 9, "9:99"},
        {"value ends at the next '='", "[HIGHSCORE]\npoints=7=9\ntime=01=02\n", unchanged, 7, "01"},
        {"digits then letters", "[HIGHSCORE]\npoints=12abc\ndistance=12.7\n", 12, 12, "keep"},
        {"negative and signed values", "[HIGHSCORE]\npoints=-5\ndistance=  +8\n", 8, -5, "keep"},
        {"CR LF lines", "[HIGHSCORE]\r\ndistance=3\r\npoints=6\r\ntime=01:02\r\n", 3, 6, "01:02"},
        {"last line without newline", "[HIGHSCORE]\npoints=4", unchanged, 4, "keep"},
        {"no number in the value", "[HIGHSCORE]\npoints=abc\ndistance=\n", unchanged, unchanged,
         "keep"},
        {"sign without digits", "[HIGHSCORE]\npoints=-\n", unchanged, unchanged, "keep"},
        {"outside int", "[HIGHSCORE]\npoints=99999999999\ndistance=-2147483649\n", unchanged,
         unchanged, "keep"},
        {"int limits", "[HIGHSCORE]\npoints=2147483647\ndistance=-2147483648\n", -2147483647 - 1,
         2147483647, "keep"},
        {"a later line replaces an earlier one", "[HIGHSCORE]\npoints=3\npoints=8\n", unchanged, 8,
         "keep"},
        {"an unreadable later line keeps the earlier", "[HIGHSCORE]\npoints=3\npoints=x\n",
         unchanged, 3, "keep"},
        {"key without '=' and unknown keys", "[HIGHSCORE]\npoints\nscore=4\nPoints=5\n\n",
         unchanged, unchanged, "keep"},
        {"a second header is ignored", "[HIGHSCORE]\npoints=1\n[HIGHSCORE]\npoints=2\n", unchanged,
         2, "keep"},
        {"time taken as text", "[HIGHSCORE]\ntime=  a long while \n", unchanged, unchanged,
         "  a long while "},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        MyProjectMain game;
        // The row without a file runs after one that wrote reader.log, so this relies on
        // tempPath() giving a place where that earlier file is not present.
        inside(game).records.setPath(harness::tempPath("reader.log"));
        if (row.content)
            writeFile(inside(game).records.path(), row.content);
        int distance = unchanged;
        int points = unchanged;
        std::string time = "keep";
        inside(game).records.readHighscore(distance, points, time);
        EXPECT_EQ(distance, row.distance);
        EXPECT_EQ(points, row.points);
        EXPECT_EQ(time, row.time);
    }
}

TEST(HighscoreWriter, WritesFourLinesThatReadBack) {
    namespace fs = std::filesystem;
    MyProjectMain game;
    inside(game).records.setPath(harness::tempPath("writer.log"));
    // Longer than the four new lines on purpose: a writer that overwrote from the start without
    // replacing the whole file would leave a tail, and the exact comparison below would fail.
    writeFile(inside(game).records.path(),
              "old content that is longer than the new log\n\n\n\n\n\n");
    inside(game).records.writeHighscore(815, 12, "01:05");
    EXPECT_EQ(readFile(inside(game).records.path()), log(815, 12, "01:05"));

    // The same points again: the later figures replace the earlier.
    inside(game).records.writeHighscore(-3, 12, "100:00");
    EXPECT_EQ(readFile(inside(game).records.path()), log(-3, 12, "100:00"));
    // All three start with values different from the expected ones, so the checks pass only if the
    // reader really set them.
    int distance = 0;
    int points = 9;
    std::string time;
    inside(game).records.readHighscore(distance, points, time);
    EXPECT_EQ(distance, -3);
    EXPECT_EQ(points, 12);
    EXPECT_EQ(time, "100:00");
    // Nothing but the log is left beside it.
    for (auto& entry : fs::directory_iterator(fs::path(inside(game).records.path()).parent_path()))
        EXPECT_EQ(entry.path().string().find(inside(game).records.path() + "."), std::string::npos)
            << entry.path();
}

// A save is refused when the file holds more points than the new figures. Against 2 on file, 1 is
// refused while 2 and 3 are written, so an equal score does replace the older distance and time.
TEST(HighscoreWriter, TheHigherRecordOnFileIsKept) {
    // Another game sharing the log saved more points meanwhile.
    const struct {
        const char* onFile;
        // Points of the new record; its distance and time are the same in each row.
        int points;
        bool written;
    } rows[] = {
        {"[HIGHSCORE]\ndistance=40\npoints=2\ntime=00:20\n", 1, false},
        {"[HIGHSCORE]\ndistance=40\npoints=2\ntime=00:20\n", 2, true},
        {"[HIGHSCORE]\ndistance=40\npoints=2\ntime=00:20\n", 3, true},
        {"[HIGHSCORE]\npoints=-5\n", 0, true}, // a damaged record counts as none
        {"[HIGHSCORE]\npoints=x\n", 0, true},
        {"no record at all", 0, true},
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.onFile);
        MyProjectMain game;
        inside(game).records.setPath(harness::tempPath("shared.log"));
        writeFile(inside(game).records.path(), row.onFile);
        inside(game).records.writeHighscore(7, row.points, "00:07");
        // The whole file is compared, so a refused save must leave the old content exactly as it
        // was.
        EXPECT_EQ(readFile(inside(game).records.path()),
                  row.written ? log(7, row.points, "00:07") : row.onFile);
    }
}

TEST(HighscoreWriter, PlantedNamesAndOddPlaces) {
    namespace fs = std::filesystem;
    // The old fixed temporary name taken by a directory does not stop a save.
    MyProjectMain game;
    inside(game).records.setPath(harness::tempPath("kept.log"));
    writeFile(inside(game).records.path(), log(10, 2, "00:30"));
    // A directory cannot be opened for writing as a file, so a save that depended on this one name
    // would fail here.
    fs::create_directory(inside(game).records.path() + ".tmp");
    inside(game).records.writeHighscore(500, 9, "02:00");
    EXPECT_EQ(readFile(inside(game).records.path()), log(500, 9, "02:00"));
    // The directory must also survive the save: the writer may not clear away a name it did not
    // create.
    EXPECT_TRUE(fs::is_directory(inside(game).records.path() + ".tmp"));

    // A log that is a directory is left alone.
    inside(game).records.setPath(harness::tempPath("adirectory.log"));
    fs::create_directory(inside(game).records.path());
    inside(game).records.writeHighscore(500, 9, "02:00");
    EXPECT_TRUE(fs::is_directory(inside(game).records.path()));
    // Being empty shows that the writer put nothing inside the directory either.
    EXPECT_TRUE(fs::is_empty(inside(game).records.path()));

    // No such directory: nothing is written, and nothing breaks.
    inside(game).records.setPath(harness::tempPath("none") + "/missing/highscore.log");
    inside(game).records.writeHighscore(500, 9, "02:00");
    // The missing parent directory is not created for the sake of the log.
    EXPECT_FALSE(fs::exists(inside(game).records.path()));
}

// The points on file seed both the best and the shown highscore. No file, a negative number, or
// points without the header before them all start from 0.
TEST(HighscoreStartUp, TheBestPointsComeFromTheLog) {
    const struct {
        const char* content;
        int expected;
    } rows[] = {{nullptr, 0},
                {"[HIGHSCORE]\ndistance=90\npoints=7\ntime=00:41\n", 7},
                {"[HIGHSCORE]\npoints=-3\n", 0}, // damaged: no record
                {"points=7\n", 0}};
    for (auto& row : rows) {
        std::string path = harness::tempPath("startup.log");
        // The log has to be in place before the session is built, because the figures are checked
        // straight after construction, with no pass in between.
        if (row.content)
            writeFile(path, row.content);
        GameSession s(1, path);
        EXPECT_EQ(inside(s.game).rules.run().best, row.expected);
        EXPECT_EQ(inside(s.game).rules.run().highscore, row.expected);
    }
}

// A run against a record of 2 points with some distance and time behind it.
struct RecordRun : ::testing::Test {
    std::string path = harness::tempPath("record.log");
    std::string before = log(40, 2, "00:20");
    // Held by plain pointer so that a test can destroy the session early and then look at what the
    // shutdown wrote.
    GameSession* s = nullptr;

    void SetUp() override {
        // Written before the session exists, so that the game starts with this record as its best;
        // the assertion below confirms that it was picked up.
        writeFile(path, before);
        s = new GameSession(31, path);
        ASSERT_EQ(inside(s->game).rules.run().best, 2);
        s->tap(kP, 0);
        ASSERT_EQ(inside(s->game).flow.state(), GameState::Playing);
    }
    // Deleting a null pointer does nothing, which covers a test that has already ended the session
    // itself.
    void TearDown() override { delete s; }

    MyProjectMain& g() { return s->game; }
    // Puts a running game at the given figures. It has to be called while the run is going, since
    // the closing pass is what carries the points over to the highscore.
    void setRun(int points, double distance, double playTime) {
        inside(g()).rules.run().points = points;
        inside(g()).rules.run().distance = distance;
        inside(g()).rules.run().playTime = playTime;
        // Moves the next goal out of reach. Otherwise 815.9 metres would pass the goals from 100
        // to 800 in the closing pass and add up to 8 points to those set here.
        inside(g()).rules.setNextMilestone(100000);
        s->pass(0); // the shown highscore follows the points
    }
    void putOnSubmarine(GameObject* item) {
        SDL_Surface* p = item->getImageSurface();
        int cx = inside(g()).scene.submarine()->getX() + Submarine::image.width() / 2;
        int cy = inside(g()).scene.submarine()->getY() + Submarine::image.height() / 2;
        // The bracket is the distance between the item's position and its collision picture. For a
        // new mine at 0 with offset 18 it is 18 - 0, so x becomes cx - p->w / 2 - 18.
        item->x = cx - p->w / 2 - (item->getX() - static_cast<int>(item->x));
        item->y = cy - p->h / 2 - (item->getY() - static_cast<int>(item->y));
        item->currentScreenX = item->previousScreenX = static_cast<int>(item->x);
        item->currentScreenY = item->previousScreenY = static_cast<int>(item->y);
        item->markRedrawArea();
        auto& m = *inside(g()).scene.items();
        // currentCount includes the closing null, so the new item takes that entry's slot: with a
        // count of 2 it goes to index 1, the null to index 2, and the count becomes 3. An empty
        // list starts at index 0.
        int n = m.currentCount > 0 ? m.currentCount - 1 : 0;
        m.currentList[n] = item;
        m.currentList[n + 1] = nullptr;
        m.currentCount = n + 2;
    }
};

TEST_F(RecordRun, PauseWritesTheRecordWithTheRunsFigures) {
    // Fractions are cut, not rounded: 815.9 metres are logged as 815, and 65.7 seconds as 65,
    // which is 01:05.
    setRun(3, 815.9, 65.7);
    ASSERT_EQ(inside(g()).rules.run().highscore, 3);
    s->tap(kP, 0);
    EXPECT_EQ(readFile(path), log(815, 3, "01:05"));
    EXPECT_EQ(inside(g()).rules.run().best, 2); // raised only when the next run begins

    // A second pause of the same run writes the later figures again.
    s->tap(kP, 0);
    // The tap before this resumed the run. Its 6000 seconds are logged as 100:00, so minutes go on
    // past 59 and there is no hours field.
    setRun(4, 1200.2, 6000.0);
    s->tap(kP, 0);
    EXPECT_EQ(readFile(path), log(1200, 4, "100:00"));

    // And so does the end of the run.
    s->tap(kP, 0);
    inside(g()).rules.run().playTime = 125.7;
    // Ends the run without a pass, so the time set just before is logged as it stands: 125.7
    // seconds become 02:05.
    inside(g()).rules.endRun(RunEnding::Crashed);
    EXPECT_EQ(readFile(path), log(1200, 4, "02:05"));

    // Restarting begins the next run, and that is when the best rises from 2 to the 4 points just
    // made.
    s->tap(kR, 0);
    EXPECT_EQ(inside(g()).rules.run().best, 4);
}

TEST_F(RecordRun, ATieIsNoRecord) {
    // Equal to the best of 2. The writer itself would accept a tie, so the unchanged file shows
    // that the game decides beforehand whether there is a record to save.
    setRun(2, 900.0, 100.0);
    s->tap(kP, 0);
    EXPECT_EQ(readFile(path), before);
    s->tap(kP, 0);
    inside(g()).rules.endRun(RunEnding::Crashed);
    EXPECT_EQ(readFile(path), before);
    s->tap(kM, 0);
    EXPECT_EQ(inside(g()).rules.run().best, 2);
}

TEST_F(RecordRun, ARecordMadeByTheFinalPointIsKept) {
    setRun(2, 300.0, 30.0);
    ASSERT_EQ(inside(g()).rules.run().highscore, 2);
    // The third point and the crash come in the same step.
    putOnSubmarine(inside(g()).scene.items()->own(std::make_unique<NavalMine>(&g(), 0, 0)));
    // The coin is listed after the mine, so its point is counted once the crash has been met. The
    // pass compares the highscore before collisions, so the end of the run must take in this third
    // point itself.
    putOnSubmarine(inside(g()).scene.items()->own(std::make_unique<Coin>(&g(), 0, 0)));
    s->pass(0);
    ASSERT_EQ(inside(g()).flow.state(), GameState::GameOver);
    EXPECT_EQ(inside(g()).rules.run().points, 3);
    EXPECT_EQ(inside(g()).rules.run().highscore, 3);
    EXPECT_EQ(readFile(path), log(300, 3, "00:30"));
}

TEST_F(RecordRun, EscapeMidRunLogsTheRecordWhenTheGameShutsDown) {
    setRun(9, 900.0, 100.0);
    // The tap sets the exit code but leaves the session alive; the log is checked after the
    // destruction below.
    s->tap(kEscape, 0);
    EXPECT_EQ(g().getExitCode(), 0);
    delete s;
    // Cleared so that TearDown() does not delete the same session twice.
    s = nullptr;
    EXPECT_EQ(readFile(path), log(900, 9, "01:40"));
}

TEST(HighscoreRecord, ANegativeRecordCountsAsNone) {
    std::string path = harness::tempPath("negative.log");
    writeFile(path, "[HIGHSCORE]\ndistance=9\npoints=-5\ntime=00:09\n");
    GameSession s(3, path);
    // The negative number must be turned into 0 at the start. Kept as -5, it would count as a huge
    // unsigned value that no score could beat.
    EXPECT_EQ(inside(s.game).rules.run().best, 0);
    EXPECT_EQ(inside(s.game).rules.run().highscore, 0);
    s.tap(kP, 0);
    inside(s.game).rules.run().points = 1;
    s.pass(0);
    EXPECT_EQ(inside(s.game).rules.run().highscore, 1);
    s.tap(kP, 0);
    // One point beats the 0 and replaces the damaged record. Distance and time are zero because
    // each pass lasted 0 ms.
    EXPECT_EQ(readFile(path), log(0, 1, "00:00"));
}

TEST(HighscoreRecord, TheFirstRecordCreatesTheLog) {
    std::string path = harness::tempPath("first.log");
    // Nothing is written to the path first, so the game starts without a log and with a best of 0;
    // the pause after the first point has to create the file.
    GameSession s(3, path);
    s.tap(kP, 0);
    inside(s.game).rules.run().points = 1;
    s.pass(0);
    s.tap(kP, 0);
    EXPECT_EQ(readFile(path), log(0, 1, "00:00"));
}
