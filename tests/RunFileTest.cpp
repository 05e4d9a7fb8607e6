// Every run that ends is kept as a file, and replaying that file gives the
// run again: free runs and daily dives, each way a run ends, and the files
// a hostile or careless hand makes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AdditionSettings.h"
#include "DailyBest.h"
#include "DailyDive.h"
#include "Files.h"
#include "GameHarness.h"
#include "RecordFile.h"
#include "RecordsDialogBox.h"
#include "RunFile.h"
#include "RunFolder.h"
#include "RunRecorder.h"
#include "RunVerify.h"
#include "Submarine.h"
#include "UserDataFolder.h"

namespace fs = std::filesystem;

namespace {

// A home of its own: the record, and runs/ beside it.
std::string freshHome() {
    // The returned path ends in a slash because callers append to it directly: home +
    // "highscore.log", home + "runs/", home + "settings.ini". Without it those names would run
    // into the folder's own name and land outside it.
    const std::string home = harness::tempPath("home");
    fs::create_directories(home);
    return home + "/";
}

// RunFolder is given the record's path, not that of runs/, and answers with bare file names.
// Callers that want to open a file must put home + "runs/" in front, as play() does.
std::vector<std::string> runsIn(const std::string& home) {
    return RunFolder(home + "highscore.log").names();
}

// What a script does in a session: passes, taps and holds.
using Script = std::function<void(GameSession&)>;

// The records panel, the daily dive's key and the ghost are additions (off
// in Classic, as sessions start): on here, without the prompts or the
// warning, which draw but change no run.
void withRunExtras(GameSession& s) {
    // Only the prompts and the edge warning are set here; every other field stays as
    // AdditionSettings starts. A script must call this before it taps B or leaves a pause by M or
    // R, since without the extras those keys do not do what it expects.
    AdditionSettings extras;
    extras.prompts = AdditionSettings::Prompts::Off;
    extras.edgeWarning = false;
    s.game.useAdditions(extras);
}

// Plays script in a session seeded with seed; the run files it left, oldest first.
std::vector<std::string> play(const std::string& home, unsigned seed, const Script& script) {
    {
        // The session has a block of its own so that it is destroyed before the folder is listed
        // below. Whatever it still writes while closing is then on disk and counted.
        GameSession s(seed, home + "highscore.log");
        EXPECT_EQ(s.startResult, 0);
        script(s);
    }
    // The listing is of the whole folder, not of this session alone. A second play() on the same
    // home returns the first session's files too, ahead of its own: the ghost test gets one path
    // from its first call and two from its second, and takes second[1] as the new run.
    std::vector<std::string> paths;
    for (const std::string& name : runsIn(home))
        paths.push_back(home + "runs/" + name);
    return paths;
}

// Runs the verifier in this process with two temporary files in place of stdout and stderr, then
// hands back what it printed. Either pointer may be null when the caller does not need that text;
// the exit code is returned in any case.
int verify(const std::string& path, std::string* out = nullptr, std::string* err = nullptr) {
    const std::string outPath = harness::tempPath("verify.out");
    const std::string errPath = harness::tempPath("verify.err");
    std::FILE* o = std::fopen(outPath.c_str(), "wb");
    std::FILE* e = std::fopen(errPath.c_str(), "wb");
    const int code = RunVerify::verify(path, o, e);
    // Both streams are closed before they are read back: the C library buffers what is written, so
    // reading earlier could give an empty or partial text.
    std::fclose(o);
    std::fclose(e);
    if (out)
        *out = files::readFile(outPath);
    if (err)
        *err = files::readFile(errPath);
    return code;
}

// A file that does not load is reported with EXPECT, as ASSERT cannot be used in a function that
// returns a value. The test then goes on with whatever load() left in file, so later failures in
// the same test may only follow from this one.
RunFile loaded(const std::string& path) {
    RunFile file;
    std::string why;
    EXPECT_TRUE(RunFile::load(path, file, why)) << why;
    return file;
}

// Steers down into the sea floor: the run crashes.
void diveIntoFloor(GameSession& s) {
    // Down is held until the state is no longer Playing. The cap of 2000 passes, at 16 and 17 ms
    // in turn, is 33 seconds of game time and keeps a run that never ends from hanging the test.
    // Called in any state but Playing, the loop does nothing, and the caller's check of the cause
    // or the state shows it.
    s.hold(SDLK_DOWN);
    for (int i = 0; i < 2000 && s.game.getState() == GameState::Playing; ++i)
        s.pass(16 + i % 2);
    s.release(SDLK_DOWN);
    s.pass(17);
}

// The menu for a while at uneven pass times, then a run.
void menuThenPlay(GameSession& s) {
    // 90 passes of 15, 16, 17 and 18 ms in turn come to 1483 ms. The uneven times matter: a replay
    // that assumed one fixed step, or left out the time in the menu, would be caught by the
    // verification.
    for (int i = 0; i < 90; ++i)
        s.pass(15 + i % 4);
    // P starts a run only from the menu. In a run the same key pauses, so a script must be back in
    // the menu before it calls this.
    s.tap(SDLK_p);
}

// Pauses a run under way and leaves the pause by key (m or r).
void leavePause(GameSession& s, int key) {
    // Needs a run under way, since P would start or resume one in other states. What key does next
    // depends on the session: after withRunExtras() M and R leave the pause, while in a Classic
    // session M is ignored.
    s.tap(SDLK_p);
    s.passes(10, 17);
    // A failed ASSERT returns from this helper only. The key is then not tapped, and the calling
    // script carries on from whatever state the game is in.
    ASSERT_EQ(s.game.getState(), GameState::Paused);
    s.tap(key);
}

// One session to play and what its files must say. cause and daily describe the last file only;
// causes, when given, is the cause of each file in order, joined by single spaces, such as
// "restart crashed". The table below fills the fields by position, so a new field belongs at the
// end, with a default.
struct Case {
    // Becomes part of the test's name, so it must be unique in the table and use only letters,
    // digits and underscores, as GoogleTest requires. One name is also compared in the test body
    // to pick the run for a fixture.
    const char* name;
    Script script;
    const char* cause;
    bool daily;
    // Every file's cause, oldest first, when the session leaves more than one.
    const char* causes = nullptr;
    // The run's passes hold a pause left by R or M (the file says exits=1).
    bool exits = false;
};

} // namespace

class RecordedRun : public testing::TestWithParam<Case> {};

// Plays the case's script, then checks the last file three ways: its header against the case, its
// figures against the live game, and its replay against the header. A replay that goes astray
// therefore shows up apart from a header that was written wrong.
TEST_P(RecordedRun, IsKeptAndVerifiesAsPlayed) {
    const Case& c = GetParam();
    const std::string home = freshHome();
    RunModel live;
    const std::vector<std::string> runs = play(home, 4242, [&](GameSession& s) {
        c.script(s);
        // The run is copied while the session still exists, since play() destroys it before
        // returning. It is the state after the whole script, so it matches the last file only if
        // the script ends with that run.
        live = s.game.getRun();
    });
    // Must stop the test here, because runs.back() on an empty vector is undefined.
    ASSERT_FALSE(runs.empty());
    const RunFile file = loaded(runs.back());
    EXPECT_EQ(file.cause, c.cause);
    EXPECT_EQ(file.daily, c.daily);
    // Joined in file order with a space between, so this checks the number of files and their
    // order as well as each cause. A missing, extra or misplaced run changes the text.
    if (c.causes) {
        std::string causes;
        for (const std::string& path : runs)
            causes += (causes.empty() ? "" : " ") + loaded(path).cause;
        EXPECT_EQ(causes, c.causes);
    }
    // Version 2 only for a file that needs the exits: builds before it
    // refuse it ("made by a later build") rather than replay it without.
    EXPECT_EQ(file.exits, c.exits);
    // The raw text is searched, with the line breaks on both sides, so that only a whole line
    // counts: "version=1" alone would also be found inside "version=12".
    EXPECT_NE(files::readFile(runs.back()).find(c.exits ? "\nversion=2\n" : "\nversion=1\n"),
              std::string::npos);
    // Back in the menu the figures are a fresh run's.
    if (std::string(c.cause) != "menu") {
        // The file keeps whole metres, cut and not rounded, so the live distance is cut the same
        // way: 123.9 compares as 123.
        EXPECT_EQ(file.points, live.points);
        EXPECT_EQ(file.distance, static_cast<int>(live.distance));
    }
    std::string out, err;
    EXPECT_EQ(verify(runs.back(), &out, &err), RunVerify::same) << err;
    // The verifier prints exactly these four lines and nothing else. The expected text is built
    // from the file's header, so the printed time is checked too, which the live comparison above
    // leaves out.
    EXPECT_EQ(out, "distance=" + std::to_string(file.distance) +
                       "\npoints=" + std::to_string(file.points) + "\ntime=" + file.time +
                       "\ncause=" + file.cause + "\n");
    // Every file the session left verifies, earlier runs too.
    for (const std::string& path : runs)
        EXPECT_EQ(verify(path), RunVerify::same) << path;
    // The fixture of the pause's exits the desktop and the page verify alike.
    const char* to = std::getenv("FATHOMDRIFT_WRITE_EXITS_FIXTURE");
    // Writes only when the variable names a target, so an ordinary test run leaves the fixture
    // alone. When it is made anew, the .verify answer kept beside it has to be renewed as well, or
    // TheSharedFixturesGiveTheirKeptAnswers fails.
    if (to && std::string(c.name) == "pause_exits_session")
        fs::copy_file(runs.back(), to, fs::copy_options::overwrite_existing);
}

// The fields of each Case are in order: name, script, the last file's cause, whether it is a daily
// dive, then optionally the causes of all files and whether exits=1 is expected.
INSTANTIATE_TEST_SUITE_P(Endings, RecordedRun,
                         testing::Values(Case{"crash",
                                              [](GameSession& s) {
                                                  menuThenPlay(s);
                                                  diveIntoFloor(s);
                                              },
                                              "crashed", false},
                                         Case{"steered_flares_pauses",
                                              [](GameSession& s) {
                                                  menuThenPlay(s);
                                                  s.hold(SDLK_RIGHT);
                                                  s.passes(40, 17);
                                                  s.tap(SDLK_f);
                                                  s.hold(SDLK_UP);
                                                  s.passes(30);
                                                  s.release(SDLK_RIGHT);
                                                  s.release(SDLK_UP);
                                                  s.tap(SDLK_p);
                                                  // 20 passes of 40 ms, 800 ms in all, spent in a
                                                  // pause. The replay has to go through them without
                                                  // moving the run on, or its distance and time would
                                                  // no longer agree with the file.
                                                  s.passes(20, 40);
                                                  s.tap(SDLK_p);
                                                  // A lost focus pauses, as does P.
                                                  harness::pushFocus(false, SDL_APPINPUTFOCUS);
                                                  s.passes(5);
                                                  // This P resumes only if the lost focus did pause.
                                                  // Had it not, P would pause the run instead, the
                                                  // dive would find no run under way and the cause
                                                  // would not be "crashed".
                                                  s.tap(SDLK_p);
                                                  diveIntoFloor(s);
                                              },
                                              "crashed", false},
                                         Case{"quit_mid_run",
                                              [](GameSession& s) {
                                                  menuThenPlay(s);
                                                  s.hold(SDLK_LEFT);
                                                  s.passes(100, 16);
                                                  // Escape in the middle of a run ends the session,
                                                  // and the unfinished run is still kept, with the
                                                  // cause "quit".
                                                  s.tap(SDLK_ESCAPE);
                                              },
                                              "quit", false},
                                         Case{"quit_while_paused",
                                              [](GameSession& s) {
                                                  menuThenPlay(s);
                                                  s.passes(60, 17);
                                                  s.tap(SDLK_p);
                                                  s.passes(10);
                                                  // Closing the window arrives as an event and not as
                                                  // a key, and needs a pass to be taken in. It must
                                                  // give the same cause as Escape, even from a pause.
                                                  harness::pushQuit();
                                                  s.pass();
                                              },
                                              "quit", false},
                                         Case{"restart_after_help",
                                              [](GameSession& s) {
                                                  s.passes(20);
                                                  // Help is opened and closed by the same key before
                                                  // the run. The passes spent there lie ahead of the
                                                  // run in the session, so the replay has to take the
                                                  // same way through the help page.
                                                  s.tap(SDLK_h);
                                                  s.passes(50, 18);
                                                  s.tap(SDLK_h);
                                                  menuThenPlay(s);
                                                  diveIntoFloor(s);
                                                  s.passes(30);
                                                  // R after the crash starts another run in the same
                                                  // session. The case names only the last cause, but
                                                  // the first run's file is verified as well by the
                                                  // loop at the end of the test.
                                                  s.tap(SDLK_r);
                                                  s.hold(SDLK_RIGHT);
                                                  s.passes(80);
                                                  s.release(SDLK_RIGHT);
                                                  diveIntoFloor(s);
                                              },
                                              "crashed", false},
                                         Case{"menu_then_second_run",
                                              [](GameSession& s) {
                                                  menuThenPlay(s);
                                                  diveIntoFloor(s);
                                                  // M leaves the finished run for the menu, where 200
                                                  // passes go by before P starts the next. The second
                                                  // file is verified across the first run, the menu
                                                  // and its own passes.
                                                  s.tap(SDLK_m);
                                                  s.passes(200, 16);
                                                  s.tap(SDLK_p);
                                                  s.passes(20, 33);
                                                  s.tap(SDLK_ESCAPE);
                                              },
                                              "quit", false},
                                         Case{"panels_on_the_way",
                                              [](GameSession& s) {
                                                  // The records and keys panels, each left by a key
                                                  // that means something else in the menu.
                                                  withRunExtras(s);
                                                  s.tap(SDLK_b);
                                                  s.passes(10);
                                                  s.tap(SDLK_h);
                                                  s.tap(SDLK_h);
                                                  s.tap(SDLK_k);
                                                  s.tap(SDLK_m);
                                                  s.tap(SDLK_b);
                                                  s.tap(SDLK_m);
                                                  s.tap(SDLK_h);
                                                  // The taps above have to end in the menu, or the P
                                                  // in menuThenPlay() would not start a run. Checked
                                                  // here, a changed key shows up at once and not as an
                                                  // odd cause later.
                                                  ASSERT_EQ(s.game.getState(), GameState::Menu);
                                                  menuThenPlay(s);
                                                  diveIntoFloor(s);
                                              },
                                              "crashed", false},
                                         Case{"daily_crash",
                                              [](GameSession& s) {
                                                  s.passes(33);
                                                  // The date is fixed, not today's, so the case plays
                                                  // the same sea on whatever day the tests run. The
                                                  // dive starts by this call and not by P, after 33
                                                  // passes in the menu.
                                                  s.game.startDaily("2027-01-04");
                                                  s.pass();
                                                  diveIntoFloor(s);
                                              },
                                              "crashed", true},
                                         Case{"free_run_after_a_daily",
                                              [](GameSession& s) {
                                                  s.game.startDaily("2026-12-31");
                                                  diveIntoFloor(s);
                                                  // The daily dive leaves a file first, so the one
                                                  // checked is the free run after it. Its daily flag
                                                  // must be false again: the mode may not leak from
                                                  // one run of a session into the next.
                                                  s.tap(SDLK_m);
                                                  menuThenPlay(s);
                                                  s.passes(77, 17);
                                                  s.tap(SDLK_ESCAPE);
                                              },
                                              "quit", false},
                                         // The pause panel's exits (an addition): M and R
                                         // keep the run left, as it was when left.
                                         Case{"pause_menu_with_exits",
                                              [](GameSession& s) {
                                                  withRunExtras(s);
                                                  menuThenPlay(s);
                                                  s.hold(SDLK_RIGHT);
                                                  s.passes(60, 17);
                                                  s.release(SDLK_RIGHT);
                                                  leavePause(s, SDLK_m);
                                                  ASSERT_EQ(s.game.getState(), GameState::Menu);
                                                  // The run was left before these passes, and nothing
                                                  // new starts in them. One file must come out, with
                                                  // the cause "menu", whatever the session does in the
                                                  // menu afterwards.
                                                  s.passes(40);
                                              },
                                              "menu", false, "menu", true},
                                         Case{"pause_restart_with_exits",
                                              [](GameSession& s) {
                                                  withRunExtras(s);
                                                  menuThenPlay(s);
                                                  s.hold(SDLK_UP);
                                                  s.passes(50, 17);
                                                  s.release(SDLK_UP);
                                                  leavePause(s, SDLK_r);
                                                  // R both ends the run and starts the next without a
                                                  // stop in the menu, which gives two files: "restart"
                                                  // for the run left and "crashed" for the one that
                                                  // follows.
                                                  ASSERT_EQ(s.game.getState(), GameState::Playing);
                                                  s.hold(SDLK_RIGHT);
                                                  s.passes(40);
                                                  s.release(SDLK_RIGHT);
                                                  diveIntoFloor(s);
                                              },
                                              "crashed", false, "restart crashed", true},
                                         Case{"pause_menu_then_a_run",
                                              [](GameSession& s) {
                                                  withRunExtras(s);
                                                  menuThenPlay(s);
                                                  s.passes(30, 17);
                                                  // The run left here makes the first file, the one
                                                  // quit below the second. The second file says
                                                  // exits=1 too, though its own run was never paused,
                                                  // because its passes include the earlier pause.
                                                  leavePause(s, SDLK_m);
                                                  s.passes(100, 16);
                                                  menuThenPlay(s);
                                                  s.passes(20, 17);
                                                  s.tap(SDLK_ESCAPE);
                                              },
                                              "quit", false, "menu quit", true},
                                         Case{"pause_exits_session",
                                              [](GameSession& s) {
                                                  // Both exits, then a run to its end: its
                                                  // file holds them all.
                                                  withRunExtras(s);
                                                  menuThenPlay(s);
                                                  s.hold(SDLK_RIGHT);
                                                  s.passes(70, 17);
                                                  s.release(SDLK_RIGHT);
                                                  leavePause(s, SDLK_r);
                                                  s.hold(SDLK_UP);
                                                  s.passes(40, 16);
                                                  s.release(SDLK_UP);
                                                  s.tap(SDLK_f);
                                                  leavePause(s, SDLK_m);
                                                  menuThenPlay(s);
                                                  s.hold(SDLK_RIGHT);
                                                  s.passes(50, 17);
                                                  s.release(SDLK_RIGHT);
                                                  diveIntoFloor(s);
                                              },
                                              "crashed", false, "restart menu crashed", true},
                                         Case{"daily_pause_exits",
                                              [](GameSession& s) {
                                                  withRunExtras(s);
                                                  s.game.startDaily("2027-01-04");
                                                  s.passes(40, 17);
                                                  // R dives again, afresh, as after its end.
                                                  leavePause(s, SDLK_r);
                                                  ASSERT_EQ(s.game.getState(), GameState::Playing);
                                                  // The new dive keeps the date of the one left.
                                                  // Leaving by M below clears it, so that a later P in
                                                  // the menu starts a free run.
                                                  ASSERT_EQ(s.game.getDailyDate(), "2027-01-04");
                                                  s.passes(30, 17);
                                                  leavePause(s, SDLK_m);
                                                  ASSERT_EQ(s.game.getState(), GameState::Menu);
                                                  ASSERT_EQ(s.game.getDailyDate(), "");
                                              },
                                              "menu", true, "restart menu", true},
                                         Case{"classic_pause_ignores_m",
                                              [](GameSession& s) {
                                                  // Without the exits M does nothing in a
                                                  // pause, and is not kept.
                                                  menuThenPlay(s);
                                                  s.passes(30, 17);
                                                  leavePause(s, SDLK_m);
                                                  // M has left the pause as it was, so the P below
                                                  // resumes the same run. One file results, with exits
                                                  // unset and therefore in format version 1.
                                                  ASSERT_EQ(s.game.getState(), GameState::Paused);
                                                  s.tap(SDLK_p);
                                                  diveIntoFloor(s);
                                              },
                                              "crashed", false, "crashed", false}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

// A 60 Hz loop's pace (17, 17, 16 ms), the steering changed twice a second
// and a flare now and then: the size of a minute and of ten, and what
// recording costs a pass.
TEST(RunFiles, AMinuteOfPlayTakesAFewKilobytes) {
    for (int minutes : {1, 10}) {
        RunTapeWriter tape;
        const auto began = std::chrono::steady_clock::now();
        // 3600 passes at 17, 17 and 16 ms are 1200 rounds of 50 ms, exactly 60 seconds.
        const int passes = minutes * 3600;
        for (int i = 0; i < passes; ++i) {
            if (i % 300 == 150)
                tape.action('F');
            // Whole-number division holds each value for a while: x steps through -1, 0 and 1
            // every 30 passes and y every 45. Between the changes the passes differ only in their
            // time, as with a player who holds a key.
            const double x = (i / 30) % 3 - 1.0, y = (i / 45) % 3 - 1.0;
            tape.pass(i % 3 == 2 ? 16 : 17, x, y);
        }
        const std::string body = tape.body();
        // Covers the recording and the making of the body, divided by the passes. It is printed
        // and not checked, since a time limit would fail on a slow or busy machine.
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - began)
                .count() /
            passes;
        std::printf("%d minute(s) of play: %zu bytes of passes, %.0f ns a pass to record\n",
                    minutes, body.size(), ns);
        // The bound grows with the length: 5120 bytes for one minute, 51200 for ten. The longer
        // run shows that the size per minute does not creep up as the tape grows.
        EXPECT_LT(body.size(), static_cast<std::size_t>(minutes) * 5 * 1024);
    }
}

// A minute of a session played every way (restarts after each end), quit
// at its end: the last run's file holds the whole minute, which the replay
// goes through. Prints the time the verification takes.
TEST(RunFiles, AMinuteOfASessionVerifiesInTime) {
    const std::string home = freshHome();
    const std::vector<std::string> runs = play(home, 2027, [](GameSession& s) {
        s.tap(SDLK_p);
        for (int i = 0; i < 3600; ++i) {
            // Restarts only on every sixtieth pass, so up to a second of each game over stays in
            // the recording. R is let go one pass after, whether or not it was pressed.
            if (s.game.getState() == GameState::GameOver && i % 60 == 0)
                harness::pushKeyDown(SDLK_r);
            if (i % 60 == 1)
                harness::pushKeyUp(SDLK_r);
            // Up is pressed at passes 0, 300, 600 and Down at 150, 450, 750, each for 40 passes.
            // Both keys are released together, so the release need not know which one was held.
            if (i % 150 == 0)
                harness::pushKeyDown(i % 300 ? SDLK_DOWN : SDLK_UP);
            if (i % 150 == 40) {
                harness::pushKeyUp(SDLK_DOWN);
                harness::pushKeyUp(SDLK_UP);
            }
            if (i % 170 == 0)
                harness::pushKeyDown(SDLK_f);
            if (i % 170 == 1)
                harness::pushKeyUp(SDLK_f);
            s.pass(i % 3 == 2 ? 16 : 17);
        }
        // The minute may end on a game over. A new run is started then, so that Escape has a run
        // to quit and the last file reaches to the end of the minute.
        if (s.game.getState() != GameState::Playing)
            s.tap(SDLK_r);
        s.tap(SDLK_ESCAPE);
    });
    ASSERT_FALSE(runs.empty());
    const RunFile file = loaded(runs.back());
    // The file's passes are counted from the start of the session and not of its last run, hence
    // at least the 3600 played above.
    EXPECT_GE(file.passes, 3600);
    const auto began = std::chrono::steady_clock::now();
    std::string err;
    EXPECT_EQ(verify(runs.back(), nullptr, &err), RunVerify::same) << err;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
    std::printf("a minute of a session (%lld passes, %ju bytes): verified in %.0f ms\n",
                file.passes, static_cast<std::uintmax_t>(fs::file_size(runs.back())), ms);
    // The fixture the desktop and the page verify alike (tests/web/runs/).
    if (const char* to = std::getenv("FATHOMDRIFT_WRITE_RUN_FIXTURE"))
        fs::copy_file(runs.back(), to, fs::copy_options::overwrite_existing);
}

// The fixtures the page's build verifies under node too (tools/web-test.sh):
// both give the answer kept beside each. minute is format version 1, made
// before the exits were kept; pause-exits holds both exits (version 2).
TEST(RunFiles, TheSharedFixturesGiveTheirKeptAnswers) {
    // Relative to the working directory, so the tests must be run from a folder that lies beside
    // tests/. The picture among the hostile cases is found the same way.
    const std::string dir = "../tests/web/runs/";
    for (const char* name : {"minute", "pause-exits"}) {
        std::string out, err;
        EXPECT_EQ(verify(dir + name + ".fdrun", &out, &err), RunVerify::same) << name << err;
        // The whole printed answer is compared, not only the exit code, so a change in the wording
        // or the order of its lines fails here too.
        EXPECT_EQ(out, files::readFile(dir + name + ".verify")) << name;
    }
}

// Two sessions with different seeds and different times in the menu start the dive of one date.
// After 180 passes of 16 ms, 2.88 seconds, their screens must be the same pixel for pixel, so
// nothing of the session before the dive may reach its sea.
TEST(RunFiles, ADailyDiveIsTheSameSeaInEveryHome) {
    unsigned long long screens[2] = {};
    std::uint32_t seeds[2] = {};
    const unsigned homeSeeds[2] = {1, 777777};
    for (int home = 0; home < 2; ++home) {
        GameSession s(homeSeeds[home], freshHome() + "highscore.log");
        // Each home has been at the menu for a different while.
        s.passes(home ? 500 : 3, 16);
        s.game.startDaily("2027-01-04");
        s.passes(180, 16);
        screens[home] = harness::checksum(s.game.getScreen());
        s.game.getState();
        seeds[home] = DailyDive::seedOf("2027-01-04");
    }
    EXPECT_EQ(seeds[0], seeds[1]);
    EXPECT_EQ(screens[0], screens[1]);
    EXPECT_NE(DailyDive::seedOf("2027-01-04"), DailyDive::seedOf("2027-01-05"));
    // FNV-1a of the date's text, as the documentation gives it.
    EXPECT_EQ(DailyDive::seedOf(""), 2166136261u);
    // One round by hand: the start value 0x811C9DC5 xor 0x61, the letter a, is 0x811C9DA4; times
    // the prime 0x01000193, cut to 32 bits, that is 0xE40C292C. Another hash, or the two steps
    // swapped, would give every date another sea.
    EXPECT_EQ(DailyDive::seedOf("a"), 0xE40C292Cu);
}

namespace {

// One recorded crash, shared by the hostile cases below.
const std::string& recordedCrash() {
    // The initialiser of a static local runs once, at the first call, so the cases share one
    // recording and do not each play a session. If no run was kept the text is empty, which the
    // test checks before it alters anything.
    static const std::string text = [] {
        const std::string home = freshHome();
        const auto runs = play(home, 31337, [](GameSession& s) {
            menuThenPlay(s);
            s.hold(SDLK_RIGHT);
            s.passes(30);
            s.release(SDLK_RIGHT);
            diveIntoFloor(s);
        });
        return runs.empty() ? std::string() : files::readFile(runs.back());
    }();
    return text;
}

// Changes the first occurrence only, and gives the text back as it was when from is not in it. A
// case whose pattern no longer matches the header therefore feeds the verifier the good file and
// fails on the exit code, so the patterns must follow changes to the format.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Reads a value from the header up to the end of its line. The key must be present and not on the
// first line, since the search starts with a line break. In "\npoints=7\n" at is 0, from is 0 + 6
// + 2 = 8, and the one character before the next break is returned.
std::string headerValue(const std::string& text, const std::string& key) {
    const auto at = text.find("\n" + key + "=");
    const auto from = at + key.size() + 2;
    return text.substr(from, text.find('\n', from) - from);
}

// make gets the text of a good file and returns the text to verify, which need not be built from
// it. code is the exit code expected: 65 for a file that is refused, 1 for one that replays to
// another result. says must be part of the message.
struct Hostile {
    const char* name;
    std::function<std::string(const std::string&)> make;
    int code;
    const char* says;
};

} // namespace

class HostileRunFile : public testing::TestWithParam<Hostile> {};

TEST_P(HostileRunFile, IsRefusedOrFoundToDifferInOneLine) {
    const std::string& good = recordedCrash();
    ASSERT_FALSE(good.empty());
    // The case's name is in the file name, so the cases do not write over one another's files.
    const std::string path = harness::tempPath(std::string(GetParam().name) + ".fdrun");
    files::writeFile(path, GetParam().make(good));
    std::string out, err;
    EXPECT_EQ(verify(path, &out, &err), GetParam().code) << err;
    EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
    // Exactly one line break: the message is a single line however long or odd the file was.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileRunFile,
    testing::Values(
        Hostile{"empty", [](const std::string&) { return std::string(); }, 65, "not a run file"},
        Hostile{"record", [](const std::string&) { return files::log(10, 2, "00:05"); }, 65,
                "not a run file"},
        Hostile{"picture",
                [](const std::string&) { return files::readFile("../resources/coin.png"); }, 65,
                "not a run file"},
        Hostile{"cut_in_header", [](const std::string& t) { return t.substr(0, 60); }, 65,
                "cut short"},
        Hostile{"cut_in_passes",
                [](const std::string& t) { return t.substr(0, t.find("---") + 40); }, 65,
                "passes where the header says"},
        Hostile{"later_version",
                [](const std::string& t) { return replaced(t, "version=1", "version=3"); }, 65,
                "later build"},
        Hostile{"other_rules",
                [](const std::string& t) { return replaced(t, "rules=1", "rules=7"); }, 65,
                "other rules"},
        Hostile{"points_altered",
                [](const std::string& t) {
                    // The header stays well formed with five points too many, so the file is read
                    // and replayed. The lie is found only by comparing the results, which is why
                    // the code is 1 and not 65.
                    return replaced(t, "points=" + headerValue(t, "points"),
                                    "points=" +
                                        std::to_string(std::stoi(headerValue(t, "points")) + 5));
                },
                1, "differs"},
        Hostile{"seed_altered",
                [](const std::string& t) {
                    // Any other seed reads just as well but gives another sea, so the same
                    // steering leads to another result.
                    return replaced(t, "seed=" + headerValue(t, "seed"), "seed=12345");
                },
                1, "differs"},
        Hostile{"unknown_mark", [](const std::string& t) { return replaced(t, "---\n", "---\n@"); },
                65, "unknown mark"},
        Hostile{"endless_repeat",
                [](const std::string& t) { return replaced(t, "---\n", "---\n0~999999999999;"); },
                65, "not 0 to"},
        Hostile{"oversized",
                [](const std::string& t) { return t + std::string(5 * 1024 * 1024, '0'); }, 65,
                "larger than"},
        Hostile{"steering_out_of_range",
                [](const std::string& t) {
                    // The steering is put in right after the header, ahead of the recorded passes.
                    // It must be refused as unreadable and not be limited to the range, since a
                    // limited value would replay a run that nobody steered.
                    return replaced(t, "---\n", "---\nS(4000000000000000,0000000000000000)");
                },
                65, "beyond -1 to 1"},
        Hostile{"daily_without_start",
                [](const std::string& t) {
                    // Only the header is turned into a daily dive; the passes are still those of a
                    // run started from the menu. The two contradict each other, and the file is
                    // refused rather than reported as a difference.
                    return replaced(t, "mode=free", "mode=daily\ndate=2027-01-04");
                },
                65, "daily"}),
    [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

// A run left from the pause by M: its file says exits=1 in format version 2,
// which builds before it refuse; a reader takes exits= only from a version 2
// file, so a version 1 file means the same to every build.
TEST(RunFiles, TheExitsAreTakenOnlyAsTheFilesVersionSays) {
    const std::string home = freshHome();
    const auto runs = play(home, 606, [](GameSession& s) {
        withRunExtras(s);
        menuThenPlay(s);
        s.passes(45, 17);
        leavePause(s, SDLK_m);
    });
    // One run left by M gives one file, and ending the session in the menu adds none.
    ASSERT_EQ(runs.size(), 1u);
    const std::string text = files::readFile(runs[0]);
    // The cases below are made by altering this line, so it has to be there. Without it they would
    // test the file unchanged.
    ASSERT_NE(text.find("\nexits=1\n"), std::string::npos) << text;
    const struct {
        const char* name;
        std::string content;
        int code;
        const char* says;
    } cases[] = {
        {"as written", text, RunVerify::same, ""},
        // Replayed without the exits, the M does nothing: the run is quit.
        {"version 1 naming exits", replaced(text, "version=2", "version=1"), RunVerify::differs,
         "cause menu on file, quit replayed"},
        {"version 2 without exits", replaced(text, "exits=1\n", ""), RunVerify::differs,
         "cause menu on file, quit replayed"},
        {"exits neither 0 nor 1", replaced(text, "exits=1", "exits=yes"), RunVerify::unreadable,
         "neither 0 nor 1"},
        {"a later version", replaced(text, "version=2", "version=3"), RunVerify::unreadable,
         "later build"},
        {"an unknown cause", replaced(text, "cause=menu", "cause=left"), RunVerify::unreadable,
         "not a way a run ends"},
    };
    // Each case writes over the same path. That is enough, since each file is verified before the
    // next one is written.
    for (const auto& c : cases) {
        const std::string path = harness::tempPath("exits.fdrun");
        files::writeFile(path, c.content);
        std::string err;
        EXPECT_EQ(verify(path, nullptr, &err), c.code) << c.name << ": " << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
    }
}

// Opening a FIFO for reading waits until someone opens it for writing, and nobody does here. A
// verifier that opened the path without looking first would hang the test rather than fail it. A
// missing file gives the same code, 65.
TEST(RunFiles, AFolderOrAFifoIsRefusedWithoutWaiting) {
    const std::string dir = harness::tempPath("a-folder.fdrun");
    fs::create_directories(dir);
    std::string err;
    EXPECT_EQ(verify(dir, nullptr, &err), 65);
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
#ifndef _WIN32
    const std::string fifo = harness::tempPath("a-fifo.fdrun");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(verify(fifo, nullptr, &err), 65);
    EXPECT_NE(err.find("not a regular file"), std::string::npos) << err;
#endif
    EXPECT_EQ(verify(harness::tempPath("none.fdrun"), nullptr, &err), 65);
}

TEST(RunFiles, TheFolderKeepsTheBestAndTheLastHundred) {
    const std::string home = freshHome();
    RunFolder folder(home + "highscore.log");
    RunFile run;
    run.passes = 1;
    run.body = "0";
    run.cause = "quit";
    run.check = "0000000000000000";
    std::string why;
    // The best run comes first, so age alone would remove it.
    for (int i = 0; i < 130; ++i) {
        // The first run has 500 points and the others 0 to 6, so it is at once the oldest and by
        // far the best. Only the rule that keeps the best can save it.
        run.points = i == 0 ? 500 : i % 7;
        ASSERT_FALSE(folder.keep(run, 1800000000 + i * 60, why).empty()) << why;
    }
    const std::vector<std::string> kept = folder.names();
    // A count between the two bounds is right, because a run can be among the last and among the
    // best at once and is then kept only once.
    EXPECT_LE(kept.size(), static_cast<std::size_t>(RunFolder::keepLast + RunFolder::keepBest));
    EXPECT_GE(kept.size(), static_cast<std::size_t>(RunFolder::keepLast));
    EXPECT_NE(std::find_if(kept.begin(), kept.end(),
                           [](const std::string& n) { return RunFolder::pointsOfName(n) == 500; }),
              kept.end());
    // Two runs ending in the same second both stay.
    run.points = 1;
    // The time goes into the name, so these two runs would claim the same one. The second must get
    // another name and not replace the first.
    const std::string a = folder.keep(run, 1900000000, why);
    const std::string b = folder.keep(run, 1900000000, why);
    EXPECT_FALSE(a.empty());
    EXPECT_FALSE(b.empty());
    EXPECT_NE(a, b);
    // What the folder does not name as its own stays untouched.
    files::writeFile(home + "runs/notes.txt", "mine");
    // Keeping one more run makes the folder tidy itself again, this time with a foreign file in
    // it.
    folder.keep(run, 1900000100, why);
    EXPECT_TRUE(fs::exists(home + "runs/notes.txt"));
}

// A long session's tape (its tenth run carries the runs before it) is far
// over a record's bound: kept and read back all the same, to the run files'.
TEST(RunFiles, TheFolderKeepsALongSessionsRun) {
    const std::string home = freshHome();
    RunFolder folder(home + "highscore.log");
    RunTapeWriter tape;
    // The steering changes with every pass and the time alternates, so no pass equals the one
    // before it and the tape cannot be shortened by repeats. That makes it large with only 60000
    // passes.
    for (int i = 0; i < 60000; ++i)
        tape.pass(16 + i % 2, i % 3 - 1.0, (i / 3) % 3 - 1.0);
    RunFile run;
    run.passes = tape.passes();
    run.body = tape.body();
    run.cause = "quit";
    run.check = "0000000000000000";
    // Makes sure the test still proves its point: if the tape became more compact, or the record's
    // bound were raised, a smaller file would pass without showing anything.
    ASSERT_GT(run.text().size(), 2 * RecordFile::maxSize);
    std::string why;
    const std::string name = folder.keep(run, 1800000000, why);
    ASSERT_FALSE(name.empty()) << why;
    RunFile read;
    EXPECT_TRUE(folder.load(name, read, why)) << why;
    EXPECT_EQ(read.body, run.body);
}

#ifndef _WIN32
// runs/ is reached as the record is: through the record's folder held open
// since start-up, so a folder swapped in under its path later gets nothing;
// and runs/ itself is never a link.
TEST(RunFiles, TheRunsFolderIsReachedThroughTheHeldRecordFolder) {
    const fs::path root = harness::tempPath("held");
    fs::create_directories(root / "home");
    const char* old = std::getenv("XDG_DATA_HOME");
    // A copy is needed, since setenv() below may make the pointer from getenv() invalid. old is
    // used afterwards only to tell whether the variable was set at all.
    const std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", (root / "home").c_str(), 1);
    std::string reason;
    const std::string record = UserDataFolder::prepare("game", reason) + "highscore.log";
    // Put back at once, before the first ASSERT: a failed one leaves the test early, and the tests
    // after it would then run with this folder as their data home. A variable that was not set is
    // removed again and not left empty.
    old ? setenv("XDG_DATA_HOME", saved.c_str(), 1) : unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(record, (root / "home" / "game" / "highscore.log").string()) << reason;
    // The real folder is moved aside and an empty one takes its place, so record now names a path
    // inside the wrong folder. Only code that goes through the folder held open by prepare() still
    // finds the real one.
    fs::rename(root / "home" / "game", root / "home" / "kept");
    fs::create_directories(root / "home" / "game");

    RunFolder folder(record);
    RunFile run;
    // The count and the body must agree, because this file is loaded again below and a file whose
    // passes do not match its header is refused.
    run.passes = 1;
    run.body = "0";
    run.cause = "quit";
    run.check = "0000000000000000";
    std::string why;
    const std::string name = folder.keep(run, 1800000000, why);
    ASSERT_FALSE(name.empty()) << why;
    EXPECT_TRUE(fs::is_regular_file(root / "home" / "kept" / "runs" / name));
    EXPECT_FALSE(fs::exists(root / "home" / "game" / "runs"));
    // Compared for equality: the owner has all rights, and neither the group nor others have any.
    EXPECT_EQ(fs::status(root / "home" / "kept" / "runs").permissions() & fs::perms::all,
              fs::perms::owner_all);
    EXPECT_EQ(folder.names(), std::vector<std::string>{name});
    RunFile read;
    EXPECT_TRUE(folder.load(name, read, why)) << why;

    // runs/ made a link elsewhere: nothing written there, nothing read.
    fs::rename(root / "home" / "kept" / "runs", root / "elsewhere");
    // The link leads to a folder that holds a valid run, so following it would succeed. Writing,
    // listing and loading must each refuse it on their own.
    fs::create_directory_symlink(root / "elsewhere", root / "home" / "kept" / "runs");
    EXPECT_EQ(folder.keep(run, 1800000100, why), "");
    EXPECT_EQ(why, "runs is not a folder");
    EXPECT_TRUE(folder.names().empty());
    EXPECT_FALSE(folder.load(name, read, why));
    // One entry is the run moved here along with the folder; a second would mean that keep() had
    // followed the link.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "elsewhere"), fs::directory_iterator()),
              1);
    fs::remove_all(root);
}
#endif

TEST(RunFiles, RecordingStopsAfterAnHourAndSaysSoOnce) {
    RunRecorder recorder;
    recorder.origin(5);
    recorder.action(Action::Play, GameState::Menu);
    testing::internal::CaptureStderr();
    // Eight passes of a quarter of the limit come to twice the limit. Recording stops about
    // halfway, and the passes after that must neither start it again nor repeat the message.
    for (int i = 0; i < 8; ++i)
        recorder.pass(RunFile::maxMs / 4, Steering{});
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(recorder.recording());
    // Once the limit is passed there is no run to take, so a recording cut in the middle is never
    // kept as if it were whole.
    EXPECT_FALSE(recorder.takeRun());
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

TEST(RunFiles, TheTapeReadsBackAsWritten) {
    RunTapeWriter writer;
    struct P {
        const char* actions;
        int elapsed;
        double x, y;
    };
    // The rows cover actions with and without a change of steering, runs of equal passes, a pass
    // of no time, long passes, two actions in one pass, and a negative zero.
    const std::vector<P> passes = {{"", 0, 0, 0},       {"P", 16, 0, 0},     {"", 16, 0, 0},
                                   {"", 16, 0, 0},      {"", 16, 0, 0},      {"", 16, 0, 0},
                                   {"F", 17, 1, -1},    {"", 17, 0.25, -1},  {"", 900, 0.25, -1},
                                   {"", 900, 0.25, -1}, {"ZP", 35, -0.0, 0}, {"", 36, 0, 0}};
    for (const P& p : passes) {
        for (const char* a = p.actions; *a; ++a)
            writer.action(*a);
        writer.pass(p.elapsed, p.x, p.y);
    }
    const std::string body = writer.body();
    RunTapeReader reader(body);
    RunTapeReader::Pass got;
    // The reader reports the steering only when it changes, so the last values are carried from
    // pass to pass, starting from zero. Whoever reads a tape has to do the same.
    double x = 0, y = 0;
    for (const P& p : passes) {
        ASSERT_TRUE(reader.next(got)) << reader.why() << " in " << body;
        if (got.steer) {
            x = got.steerX;
            y = got.steerY;
        }
        EXPECT_EQ(got.actions, p.actions);
        EXPECT_EQ(got.elapsed, p.elapsed);
        EXPECT_EQ(x, p.x);
        // Negative zero equals zero under ==, so the comparison above would not notice a lost
        // sign. The tape has to give back the value exactly, sign included.
        EXPECT_EQ(std::signbit(x), std::signbit(p.x));
        EXPECT_EQ(y, p.y);
    }
    // next() returns false at the end of the tape and on a damaged one alike. Only the empty
    // reason tells that this was the end.
    EXPECT_FALSE(reader.next(got));
    EXPECT_TRUE(reader.why().empty()) << reader.why();
}

// The day's best is kept per date beside the record and shown in that day's
// dive; the record itself, and what the menu shows, stay the free runs'.
TEST(DailyDives, TheDaysBestIsKeptAndShownBesideTheRecord) {
    const std::string home = freshHome();
    // The record, 40, and the day's best, 3, are far apart so that the figure shown tells which
    // file it came from. daily.log also has a line that is no entry, which must not keep the
    // others from being read.
    files::writeFile(home + "highscore.log", files::log(900, 40, "05:00"));
    files::writeFile(home + "daily.log", "[DAILY]\n2027-01-03=7\n2027-01-04=3\nnonsense\n");
    GameSession s(5, home + "highscore.log");
    EXPECT_EQ(s.game.getRun().highscore, 40);
    s.game.startDaily("2027-01-04");
    EXPECT_EQ(s.game.getState(), GameState::Playing);
    EXPECT_EQ(s.game.getRun().highscore, 3);
    diveIntoFloor(s);
    ASSERT_EQ(s.game.getState(), GameState::GameOver);
    const int points = s.game.getRun().points;
    // R dives again: the same date, the scene afresh, the day's best read anew.
    s.tap(SDLK_r);
    EXPECT_EQ(s.game.getState(), GameState::Playing);
    EXPECT_EQ(s.game.getDailyDate(), "2027-01-04");
    // The finished dive is kept before the new one reads the day's best, so the figure is the
    // better of the two: still 3 after a dive of 2 points, and 5 after one of 5.
    EXPECT_EQ(s.game.getRun().highscore, std::max(3, points));
    diveIntoFloor(s);
    s.tap(SDLK_m);
    EXPECT_EQ(s.game.getState(), GameState::Menu);
    EXPECT_EQ(s.game.getRun().highscore, 40);
    EXPECT_EQ(s.game.getRun().best, 40);
    s.tap(SDLK_p);
    EXPECT_EQ(s.game.getRun().highscore, 40);
    const std::string daily = files::readFile(home + "daily.log");
    // Saving one date must leave the entries of the others in the file.
    EXPECT_NE(daily.find("2027-01-03=7\n"), std::string::npos) << daily;
    EXPECT_EQ(files::readFile(home + "highscore.log"), files::log(900, 40, "05:00"));
}

TEST(DailyDives, TheFileKeepsTheBestOfEachOfTheLastDates) {
    const std::string path = harness::tempPath("daily.log");
    std::string why;
    EXPECT_TRUE(DailyBest::keep(path, "2027-01-04", 5, why)) << why;
    // A lower result is no failure: keep() returns true and leaves the 5 in place. A date without
    // an entry reads as 0.
    EXPECT_TRUE(DailyBest::keep(path, "2027-01-04", 3, why)) << why;
    EXPECT_EQ(DailyBest::of(path, "2027-01-04"), 5);
    EXPECT_EQ(DailyBest::of(path, "2027-01-05"), 0);
    for (int day = 0; day < DailyBest::keptDates + 5; ++day) {
        char date[16];
        // Each month gets 28 days, so every date is a real one and a year holds 336 of them. Only
        // the part from the first hyphen is used; the year is put in front below. Day 30 gives
        // month 2 and day 3, so 2031-02-03, and day 336 starts 2032.
        std::snprintf(date, sizeof date, "2030-%02d-%02d", 1 + day / 28 % 12, 1 + day % 28);
        DailyBest::keep(path, std::string("20") + std::to_string(31 + day / 336) + (date + 4), 1,
                        why);
    }
    EXPECT_EQ(DailyBest::of(path, "2027-01-04"), 0) << "the oldest date stays";
    const std::string text = files::readFile(path);
    // One line for each date kept, and one more for the heading.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), DailyBest::keptDates + 1);
}

// The day's best swims beside the player as a ghost from its track: drawn,
// listed behind the submarine, and nothing of the run changes for it (the
// same inputs give the same passes, figures and end, ghost or none).
TEST(DailyDives, AGhostChangesNoRunResultAndNoCollision) {
    const std::string home = freshHome();
    bool ghostListed = false, ghostDrawn = false;
    // The same dive in each session; look is called a few passes in.
    const auto dive = [&](GameSession& s, bool look) {
        withRunExtras(s);
        s.passes(3);
        s.game.startDaily("2027-01-04");
        s.hold(SDLK_RIGHT);
        s.passes(50, 17);
        if (look) {
            const GhostSubmarine* ghost = s.game.shownGhost();
            ASSERT_NE(ghost, nullptr);
            const auto& list = s.game.getObjects();
            const auto at = std::find(list.begin(), list.end(), ghost);
            // The ghost must stand directly before the submarine in the list. Both end checks come
            // first, so that the element after it is never read beyond the end.
            ghostListed = at != list.end() && at + 1 != list.end() &&
                          *(at + 1) == inside(s.game).scene.submarine();
            ghostDrawn = ghost->visible;
        }
        s.release(SDLK_RIGHT);
        s.tap(SDLK_f);
        diveIntoFloor(s);
    };
    // The home is empty at first, so this dive has no earlier track to show. The next session in
    // the same home does, and its different seed shows that the dive depends on the date alone.
    const auto first = play(home, 11, [&](GameSession& s) { dive(s, false); });
    ASSERT_EQ(first.size(), 1u);
    const auto second = play(home, 12, [&](GameSession& s) { dive(s, true); });
    EXPECT_TRUE(ghostListed);
    EXPECT_TRUE(ghostDrawn);
    ASSERT_EQ(second.size(), 2u);
    const RunFile a = loaded(first[0]), b = loaded(second[1]);
    EXPECT_FALSE(a.track.empty());
    // The same body means the same inputs were recorded; the track, check, points and cause then
    // show that those inputs had the same effect with the ghost beside them.
    EXPECT_EQ(a.body, b.body);
    EXPECT_EQ(a.track, b.track);
    EXPECT_EQ(a.check, b.check);
    EXPECT_EQ(a.points, b.points);
    EXPECT_EQ(a.cause, b.cause);
    EXPECT_EQ(verify(second[1]), RunVerify::same);

    // Switched off, no ghost swims.
    files::writeFile(home + "settings.ini", "ghost=off\n");
    GameSession s(13, home + "highscore.log");
    s.game.startDaily("2027-01-04");
    EXPECT_EQ(s.game.shownGhost(), nullptr);
}

// The records panel, from the menu and the help page: the best run, the
// day's best, the runs and coins so far and the last runs with their causes.
TEST(Records, ThePanelShowsTheBestTheCountsAndTheLastRuns) {
    const std::string home = freshHome();
    play(home, 21, [](GameSession& s) {
        menuThenPlay(s);
        diveIntoFloor(s);
        s.tap(SDLK_r);
        s.passes(30);
        s.tap(SDLK_ESCAPE);
    });
    // Written after the session has ended, in place of whatever record it left, so the best run on
    // the panel has known figures that neither of the two runs need reach.
    files::writeFile(home + "highscore.log", files::log(815, 12, "01:05"));
    GameSession s(22, home + "highscore.log");
    withRunExtras(s);
    // The panel is opened from the help page and not from the menu, because the last check is that
    // B leads back to where it was opened.
    s.tap(SDLK_h);
    s.tap(SDLK_b);
    ASSERT_EQ(s.game.getState(), GameState::Records);
    const std::vector<std::string>& lines = inside(s.game).scene.recordsDialog()->lines();
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    EXPECT_NE(all.find("Best run: 12 points, 815 m, 01:05"), std::string::npos) << all;
    // The space after the number keeps this from matching 20 or more runs.
    EXPECT_NE(all.find("Runs: 2 "), std::string::npos) << all;
    EXPECT_NE(all.find("Coins collected: "), std::string::npos) << all;
    EXPECT_NE(all.find("Today's daily dive"), std::string::npos) << all;
    // Guards the lines read by index below. The list of runs starts at the fifth line, so adding
    // or removing a line above it moves both indexes.
    ASSERT_GE(lines.size(), 6u);
    // The latest first: quit, then the crash before it.
    EXPECT_NE(lines[4].find("free"), std::string::npos) << all;
    EXPECT_NE(lines[4].find("quit"), std::string::npos) << all;
    EXPECT_NE(lines[5].find("crashed"), std::string::npos) << all;
    s.tap(SDLK_b);
    EXPECT_EQ(s.game.getState(), GameState::Help);
}
