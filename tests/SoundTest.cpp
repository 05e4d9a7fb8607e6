// What the game asks to hear: each event's sound once, the torpedo's pings
// speeding up, the loops following the states, the low-fuel warning, and
// S muting with the choice kept in the settings file. The recording player
// stands in for the mixer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Coin.h"
#include "Flare.h"
#include "Fuel.h"
#include "GameHarness.h"
#include "GameObjectManager.h"
#include "NavalMine.h"
#include "RecordKeeper.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Torpedo.h"
#include "WorldProbe.h"

namespace {

constexpr int kF = config::keys::flare;
constexpr int kH = config::keys::help;
constexpr int kM = config::keys::menu;
constexpr int kP = config::keys::play;
constexpr int kR = config::keys::restart;
constexpr int kS = config::keys::sound;

using Request = RecordingSoundPlayer::Request;

// The sounds that answer one event each.
const Sound kEventSounds[] = {Sound::Coin,     Sound::Fuel,  Sound::Milestone, Sound::Flare,
                              Sound::MineBoom, Sound::Crash, Sound::OutOfFuel};

// A looped sound is in one of these three states; a one-shot sound has no use for them and is
// counted with plays() instead.
enum class Loop { Stopped, Running, Paused };

// Where each looped sound stands after the requests so far.
Loop loopState(const RecordingSoundPlayer& player, Sound sound) {
    // A sound that was never asked for counts as stopped.
    Loop state = Loop::Stopped;
    for (const auto& e : player.log) {
        if (e.sound != sound)
            continue;
        // Requests that do not fit the current state change nothing. After Loop, Pause, Loop the
        // answer is still Paused, and a Resume with no Pause before it leaves a stopped loop
        // stopped. A test that finds Running after a pause has therefore seen a Resume, or a Stop
        // followed by a new Loop.
        if (e.request == Request::Loop && state == Loop::Stopped)
            state = Loop::Running;
        else if (e.request == Request::Stop)
            state = Loop::Stopped;
        else if (e.request == Request::Pause && state == Loop::Running)
            state = Loop::Paused;
        else if (e.request == Request::Resume && state == Loop::Paused)
            state = Loop::Running;
    }
    return state;
}

// Moves an object so that the middle of its picture lies at (cx, cy) on the screen. The ASSERT
// leaves only this function when there is no picture, so the calling test carries on with the
// object where it was.
void centreOn(GameObject* object, int cx, int cy) {
    SDL_Surface* picture = object->getImageSurface();
    ASSERT_NE(picture, nullptr);
    // With the position at zero, getX() and getY() give only the distance between the stored
    // position and the picture's corner. Taking that off below puts the corner where it belongs:
    // for cx 700, a picture 40 wide and an offset of 5, x becomes 700 - 20 - 5 = 675.
    object->x = 0.0;
    object->y = 0.0;
    const int offsetX = object->getX();
    const int offsetY = object->getY();
    object->x = cx - picture->w / 2 - offsetX;
    object->y = cy - picture->h / 2 - offsetY;
    // The previous position is set along with the current one, so the jump does not look like a
    // movement from the old place.
    object->currentScreenX = object->previousScreenX = static_cast<int>(object->x);
    object->currentScreenY = object->previousScreenY = static_cast<int>(object->y);
    object->markRedrawArea();
}

// A run under way with no items in the water, so only what a test places
// can be touched; the torpedo is still coming from behind.
struct QuietRun {
    // The two references below are bound to parts of this session, so it has to be declared before
    // them.
    GameSession s{23};
    MyProjectMain& g = s.game;
    RecordingSoundPlayer& sounds = *s.sounds;

    // Has to be called before anything is placed, because the helpers below reach into a run that
    // is under way. A failed ASSERT leaves only this function; called from SetUp, googletest then
    // skips the test body as well.
    void begin() {
        s.tap(kP);
        s.passes(2);
        ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
        // Hidden items stay in their lists and are not removed. Slots may be null, hence the check
        // inside the loop.
        auto& m = *inside(g).scene.items();
        for (auto* list : {&m.currentList, &m.nextList})
            for (GameObject* item : *list)
                if (item)
                    item->visible = false;
        ASSERT_NE(torpedo(), nullptr);
    }

    Torpedo* torpedo() { return inside(g).scene.items()->torpedo; }
    int subCentreX() { return inside(g).scene.submarine()->getX() + Submarine::image.width() / 2; }
    int subCentreY() { return inside(g).scene.submarine()->getY() + Submarine::image.height() / 2; }

    // Puts one new item with its centre at (cx, cy) into the current list. The manager owns it
    // through own(), and the returned pointer is only borrowed. It goes into slot 0 and slot 1 is
    // emptied, so a second call in the same run takes the first item's place in the list.
    template <class T> T* add(int cx, int cy) {
        auto& m = *inside(g).scene.items();
        auto* item = m.own(std::make_unique<T>(&g, 0, 0));
        centreOn(item, cx, cy);
        m.currentList[0] = item;
        m.currentList[1] = nullptr;
        m.currentCount = 2;
        return item;
    }
};

// Each TEST_F gets a new object of this type and with it a new game, so neither the sound log nor
// the run carries over from one test to the next.
struct SoundRun : ::testing::Test, QuietRun {
    void SetUp() override { begin(); }
};

} // namespace

TEST(SoundEvents, EachEventAsksForItsSoundOnce) {
    struct Case {
        const char* name;
        std::function<void(QuietRun&)> act;
        Sound expected;
    };
    // Each act only sets the scene, and the passes in the loop below let the game notice it. A
    // fuel of 0.5 is low enough to end the run although no time passes, and a distance of 100 is a
    // milestone.
    const Case cases[] = {
        {"coin", [](QuietRun& t) { t.add<Coin>(t.subCentreX(), t.subCentreY()); }, Sound::Coin},
        {"fuel can", [](QuietRun& t) { t.add<Fuel>(t.subCentreX(), t.subCentreY()); }, Sound::Fuel},
        {"milestone", [](QuietRun& t) { inside(t.g).rules.run().distance = 100.0; },
         Sound::Milestone},
        {"flare", [](QuietRun& t) { t.s.tap(kF, 0); }, Sound::Flare},
        {"mine hit by the torpedo",
         [](QuietRun& t) {
             // Torpedo and mine share one centre, so they touch at once. The place has to be clear
             // of the submarine, since the row also expects that no Crash is heard.
             t.torpedo()->visible = true;
             centreOn(t.torpedo(), 700, 150);
             t.add<NavalMine>(700, 150);
         },
         Sound::MineBoom},
        {"crash", [](QuietRun& t) { t.add<NavalMine>(t.subCentreX(), t.subCentreY()); },
         Sound::Crash},
        {"running dry", [](QuietRun& t) { inside(*inside(t.g).scene.submarine()).fuel = 0.5; },
         Sound::OutOfFuel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A run of its own for each row, because some rows end the run and the log counts
        // everything since the session began.
        QuietRun run;
        run.begin();
        c.act(run);
        // The first pass triggers the event, the second shows that it is not reported again. Both
        // take 0 ms, so the torpedo does not come closer and no fuel is used in between.
        run.s.pass(0);
        run.s.pass(0);
        // All seven sounds are checked in every row, so a crash that also asked for OutOfFuel,
        // say, would fail here.
        for (Sound sound : kEventSounds)
            EXPECT_EQ(run.sounds.plays(sound), sound == c.expected ? 1 : 0)
                << "sound " << static_cast<int>(sound);
    }
}

TEST_F(SoundRun, TheTorpedoPingsFasterAsItClosesInAndStopsWhenItHits) {
    Torpedo* t = torpedo();
    t->visible = true;
    // Level with the submarine and 450 to its left, far enough away for several pings before the
    // hit.
    centreOn(t, subCentreX() - 450, subCentreY());
    std::vector<int> pingTimes;
    int time = 0;
    // The bound of 1000 passes, 20 s of play, keeps the test from hanging if the torpedo never
    // arrives; the ASSERT after the loop then reports it.
    for (int i = 0; i < 1000 && inside(g).flow.state() == GameState::Playing; ++i) {
        int before = sounds.plays(Sound::Ping);
        s.pass(20);
        time += 20;
        // Times are noted by the pass, so each is a multiple of 20 ms.
        if (sounds.plays(Sound::Ping) > before)
            pingTimes.push_back(time);
    }
    ASSERT_EQ(inside(g).flow.state(), GameState::GameOver);
    EXPECT_EQ(sounds.plays(Sound::Crash), 1);
    // Five pings make four gaps, so front() and back() below are two different gaps.
    ASSERT_GE(pingTimes.size(), 5u);
    std::vector<int> gaps;
    for (size_t i = 1; i < pingTimes.size(); ++i)
        gaps.push_back(pingTimes[i] - pingTimes[i - 1]);
    // Equal neighbours are allowed: the interval has a lower bound, and times in steps of 20 ms
    // can hide a small change.
    for (size_t i = 1; i < gaps.size(); ++i)
        EXPECT_LE(gaps[i], gaps[i - 1]) << "gap " << i;
    // Without this, a rhythm that never changed would pass the loop above. The table in PingRhythm
    // leaves ample room: 1000 ms at a distance of 400 against 160 ms at 64 and below.
    EXPECT_LT(gaps.back() * 3, gaps.front());
    // Hit: the ping is cut and no more follow on the game-over screen.
    EXPECT_GE(sounds.count(Request::Stop, Sound::Ping), 1);
    int pings = sounds.plays(Sound::Ping);
    // These 100 passes last 2 s, longer than the slowest ping interval of 1500 ms, so a ping that
    // was still running would show up.
    s.passes(100, 20);
    EXPECT_EQ(sounds.plays(Sound::Ping), pings);
}

TEST_F(SoundRun, WhileAFlareIsTheTargetThePingTurnsSlowInAnotherVoice) {
    Torpedo* t = torpedo();
    t->visible = true;
    centreOn(t, subCentreX() - 400, subCentreY());
    s.passes(5, 20);
    // Taken before the flare is fired; the counts further down are measured against it.
    int pings = sounds.plays(Sound::Ping);
    // Aimed somewhere new: a ping at once, in the decoy's voice.
    s.tap(kF, 0);
    // The flare is launched and the torpedo turned within the tap, which takes 0 ms, so the
    // decoy's first ping belongs to time 0.
    ASSERT_EQ(t->target, inside(g).scene.submarine()->flare());
    EXPECT_EQ(sounds.plays(Sound::DecoyPing), 1);
    // While it chases the flare: no quickening, and not the warning's voice.
    std::vector<int> decoyTimes{0};
    int time = 0;
    int pingsBefore = pings;
    for (int i = 0; i < 1000 && t->target == inside(g).scene.submarine()->flare(); ++i) {
        int before = sounds.plays(Sound::DecoyPing);
        // Read before the pass, so that after the loop it holds the count from before the last
        // pass. In that pass the torpedo turns back and the warning sounds, which must not count
        // as a ping during the chase.
        pingsBefore = sounds.plays(Sound::Ping);
        s.pass(20);
        time += 20;
        if (sounds.plays(Sound::DecoyPing) > before)
            decoyTimes.push_back(time);
    }
    EXPECT_EQ(pingsBefore, pings);
    // At least one full gap is needed, or the loop below would check nothing.
    ASSERT_GE(decoyTimes.size(), 2u) << "the chase lasted " << time << " ms";
    // At least the interval, not exactly: a ping can only come with a pass, so its time is rounded
    // up to the next 20 ms.
    for (size_t i = 1; i < decoyTimes.size(); ++i)
        EXPECT_GE(decoyTimes[i] - decoyTimes[i - 1], config::sound::decoyPing) << "gap " << i;
    // Past the flare it turns on the submarine again, and the warning
    // sounds at once in that very pass.
    ASSERT_EQ(t->target, inside(g).scene.submarine());
    EXPECT_EQ(sounds.plays(Sound::Ping), pings + 1);
}

// The record counts as passed only when the points are higher than it, and a record of 0 means
// there is none to pass.
TEST(SoundRecord, TheStingSoundsOnceInARunThatPassesTheRecordAndNeverOtherwise) {
    const struct {
        const char* name;
        int record;
        std::vector<int> points; // the run's points, pass by pass
        int stings;
    } rows[] = {
        {"passes it", 3, {1, 3, 4}, 1},     {"passes it and goes on", 3, {4, 5, 9}, 1},
        {"equals it", 5, {4, 5, 5}, 0},     {"stays under", 5, {1, 2}, 0},
        {"no record yet", 0, {1, 2, 3}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QuietRun run;
        run.begin();
        // Set by hand after the start, so the row does not depend on what the highscore file
        // holds.
        inside(run.g).rules.run().best = row.record;
        // One pass for each value. With a record of 3, the points 1, 3, 4 are silent at 1, silent
        // at 3 because it only equals the record, and sound at 4.
        for (int points : row.points) {
            inside(run.g).rules.run().points = points;
            run.s.pass(0);
        }
        EXPECT_EQ(run.sounds.plays(Sound::RecordSting), row.stings);
    }
    // Every run starts over: a restart that passes the record again hears it again.
    QuietRun run;
    run.begin();
    inside(run.g).rules.run().best = 2;
    inside(run.g).rules.run().points = 3;
    run.s.pass(0);
    // A mine on the submarine ends the run, because the restart key is used here from the
    // game-over screen.
    run.add<NavalMine>(run.subCentreX(), run.subCentreY());
    run.s.pass(0);
    ASSERT_EQ(inside(run.g).flow.state(), GameState::GameOver);
    run.s.tap(kR);
    ASSERT_EQ(inside(run.g).flow.state(), GameState::Playing);
    // The record is put back to 2 for the second run, so that 3 points pass it again whatever the
    // first run left behind.
    inside(run.g).rules.run().best = 2;
    inside(run.g).rules.run().points = 3;
    run.s.pass(0);
    // The log covers the whole session: one sting from each of the two runs.
    EXPECT_EQ(run.sounds.plays(Sound::RecordSting), 2);
}

TEST(SoundGameOver, AfterTheEndingAPhraseThenTheMenuLoopOnRealTime) {
    const struct {
        const char* name;
        std::function<void(QuietRun&)> end;
        Sound ending;
        int phraseAfter;
    } rows[] = {
        {"crash", [](QuietRun& t) { t.add<NavalMine>(t.subCentreX(), t.subCentreY()); },
         Sound::Crash, config::sound::phraseAfterCrash},
        {"running dry", [](QuietRun& t) { inside(*inside(t.g).scene.submarine()).fuel = 0.5; },
         Sound::OutOfFuel, config::sound::phraseAfterOutOfFuel},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QuietRun run;
        run.begin();
        row.end(run);
        // This pass takes 0 ms, so the waiting time below is counted from the very moment the run
        // ends.
        run.s.pass(0);
        ASSERT_EQ(inside(run.g).flow.state(), GameState::GameOver);
        ASSERT_EQ(run.sounds.plays(row.ending), 1);
        // The game clock stands still on this screen; the real one runs.
        run.s.passes(row.phraseAfter / 50 - 1, 50);
        EXPECT_EQ(run.sounds.plays(Sound::GameOverPhrase), 0);
        run.s.passes(2, 50);
        EXPECT_EQ(run.sounds.plays(Sound::GameOverPhrase), 1);
        // The loop waits for its own delay after the phrase and must not start together with it.
        EXPECT_EQ(loopState(run.sounds, Sound::MenuBed), Loop::Stopped);
        // One pass more than the division gives, so the whole delay is over even if it is no
        // multiple of 50.
        run.s.passes(config::sound::bedAfterPhrase / 50 + 1, 50);
        EXPECT_EQ(loopState(run.sounds, Sound::MenuBed), Loop::Running);
        // Another 5 s on the same screen: the phrase is not repeated.
        run.s.passes(100, 50);
        EXPECT_EQ(run.sounds.plays(Sound::GameOverPhrase), 1);
        // A new run silences the menu's loop again.
        run.s.tap(kR);
        EXPECT_EQ(loopState(run.sounds, Sound::MenuBed), Loop::Stopped);
        EXPECT_EQ(loopState(run.sounds, Sound::RunBed), Loop::Running);
    }
    // Restarted before the phrase: none follows in the new run.
    QuietRun run;
    run.begin();
    // The restart comes right after the crash, while the phrase is still due, so it has to be
    // dropped and not merely delayed.
    run.add<NavalMine>(run.subCentreX(), run.subCentreY());
    run.s.pass(0);
    run.s.tap(kR);
    ASSERT_EQ(inside(run.g).flow.state(), GameState::Playing);
    run.s.passes(100, 20);
    EXPECT_EQ(run.sounds.plays(Sound::GameOverPhrase), 0);
    EXPECT_EQ(loopState(run.sounds, Sound::MenuBed), Loop::Stopped);
}

// What lets the page stop asking for frames: nothing moves only while the
// game clock stands still, the sound has settled, and nothing is due.
TEST(SoundQuiet, QuietOnlyWithTheClockStoppedTheSoundSettledAndUntilTheNextSoundIsDue) {
    // The answers read here are 0 for keep the frames coming, -1 for nothing due at all, and a
    // positive number for the milliseconds until the next sound.
    QuietRun run;
    EXPECT_EQ(run.g.quietFor(), 0) << "the menu scrolls";
    run.begin();
    EXPECT_EQ(run.g.quietFor(), 0) << "a run moves";
    run.s.tap(kP);
    ASSERT_EQ(inside(run.g).flow.state(), GameState::Paused);
    EXPECT_EQ(run.g.quietFor(), -1);
    // The test sets this flag itself: even in a paused game, a sound still changing keeps the
    // answer at 0.
    run.sounds.settled = false;
    EXPECT_EQ(run.g.quietFor(), 0) << "a glide under way";
    run.sounds.settled = true;
    run.s.tap(kP);
    ASSERT_EQ(inside(run.g).flow.state(), GameState::Playing);
    EXPECT_EQ(run.g.quietFor(), 0);
    // A run's end: quiet until the phrase, then until the menu's loop.
    run.add<NavalMine>(run.subCentreX(), run.subCentreY());
    run.s.pass(0);
    ASSERT_EQ(inside(run.g).flow.state(), GameState::GameOver);
    const int phrase = run.g.quietFor();
    EXPECT_GT(phrase, 0);
    EXPECT_LE(phrase, config::sound::phraseAfterCrash);
    // Stopping one millisecond early shows that the answer counts down with the time and that the
    // phrase comes exactly when announced, not a pass sooner.
    run.s.pass(phrase - 1);
    EXPECT_EQ(run.g.quietFor(), 1);
    EXPECT_EQ(run.sounds.plays(Sound::GameOverPhrase), 0);
    run.s.pass(1);
    EXPECT_EQ(run.sounds.plays(Sound::GameOverPhrase), 1);
    // The wait for the menu's loop begins with the pass that plays the phrase, so its full length
    // is still ahead.
    EXPECT_EQ(run.g.quietFor(), config::sound::bedAfterPhrase);
    run.s.pass(config::sound::bedAfterPhrase);
    EXPECT_EQ(loopState(run.sounds, Sound::MenuBed), Loop::Running);
    // A running loop needs no further request, so nothing is due any more.
    EXPECT_EQ(run.g.quietFor(), -1);
}

TEST_F(SoundRun, PauseAndGameOverSilenceTheRunAndResumeBringsItBack) {
    const Sound runLoops[] = {Sound::RunBed, Sound::FuelLow};
    // Below a fifth of the tank, so the warning loops beside the run's bed and both can be
    // followed through the pause.
    inside(*inside(g).scene.submarine()).fuel = 15.0;
    s.pass(0);
    EXPECT_EQ(loopState(sounds, Sound::RunBed), Loop::Running);
    EXPECT_EQ(loopState(sounds, Sound::MenuBed), Loop::Stopped);
    EXPECT_EQ(loopState(sounds, Sound::FuelLow), Loop::Running);

    s.tap(kP);
    ASSERT_EQ(inside(g).flow.state(), GameState::Paused);
    // Paused, not stopped: a Stop would show here as Stopped.
    for (Sound sound : runLoops)
        EXPECT_EQ(loopState(sounds, sound), Loop::Paused);
    // Pings and the flare are single sounds, but one may still be ringing when the pause comes, so
    // they are held as well. Neither was set off by this test, so the request does not wait for
    // one to be playing.
    EXPECT_GE(sounds.count(Request::Pause, Sound::Ping), 1);
    EXPECT_GE(sounds.count(Request::Pause, Sound::Flare), 1);
    EXPECT_EQ(sounds.plays(Sound::PauseBlip), 1);

    s.tap(kP);
    ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
    for (Sound sound : runLoops)
        EXPECT_EQ(loopState(sounds, sound), Loop::Running);
    EXPECT_GE(sounds.count(Request::Resume, Sound::Ping), 1);
    EXPECT_EQ(sounds.plays(Sound::ResumeBlip), 1);

    add<NavalMine>(subCentreX(), subCentreY());
    s.pass(0);
    ASSERT_EQ(inside(g).flow.state(), GameState::GameOver);
    for (Sound sound : runLoops)
        EXPECT_EQ(loopState(sounds, sound), Loop::Stopped);
    EXPECT_GE(sounds.count(Request::Stop, Sound::Flare), 1);

    s.tap(kM);
    ASSERT_EQ(inside(g).flow.state(), GameState::Menu);
    EXPECT_EQ(loopState(sounds, Sound::MenuBed), Loop::Running);
    EXPECT_EQ(loopState(sounds, Sound::RunBed), Loop::Stopped);
    s.tap(kH);
    // The first tap opens help and the second closes it; the menu's loop goes on throughout.
    s.tap(kH);
    // The start of the run, the menu, help and the menu again.
    EXPECT_EQ(sounds.plays(Sound::MenuBlip), 4);
    EXPECT_EQ(loopState(sounds, Sound::MenuBed), Loop::Running);
}

TEST_F(SoundRun, TheFuelWarningRunsOnlyWhileTheGaugeIsUnderAFifth) {
    // A full tank is 100, so the limit is 20, and 20.5 and 19.5 lie just either side of it.
    inside(*inside(g).scene.submarine()).fuel = 20.5;
    s.pass(0);
    EXPECT_EQ(loopState(sounds, Sound::FuelLow), Loop::Stopped);
    inside(*inside(g).scene.submarine()).fuel = 19.5;
    // Ten passes without time leave the fuel level alone. The single Loop request shows that the
    // warning is started when the limit is crossed, not asked for again in each pass.
    s.passes(10, 0);
    EXPECT_EQ(loopState(sounds, Sound::FuelLow), Loop::Running);
    EXPECT_EQ(sounds.count(Request::Loop, Sound::FuelLow), 1);
    add<Fuel>(subCentreX(), subCentreY());
    s.pass(0);
    // Exactly full, because the pass takes 0 ms and burns nothing after the can is picked up.
    EXPECT_EQ(inside(*inside(g).scene.submarine()).fuel, 100.0);
    // The gauge is full again after the pass before; this one gives the warning a pass in which to
    // see it and stop.
    s.pass(0);
    EXPECT_EQ(loopState(sounds, Sound::FuelLow), Loop::Stopped);
}

TEST(SoundSetting, STogglesInEveryStateAndIsRememberedAcrossRestarts) {
    std::string folder = harness::tempPath("settings");
    std::filesystem::create_directories(folder);
    std::string log = folder + "/highscore.log";
    std::string settings = folder + "/settings.ini";
    // Opens the file anew each time, so it shows what is on disk right after the key press and not
    // only when the game closes.
    auto fileText = [&] {
        std::ifstream in(settings);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    {
        // This session ends with the inner block, so the next one can learn the choice only from
        // the file. The settings file lies beside the log, which is why both sessions get the same
        // log path.
        GameSession s{5, log};
        EXPECT_FALSE(s.sounds->muted);
        s.tap(kS);
        EXPECT_TRUE(s.sounds->muted);
        EXPECT_EQ(fileText(), "sound=off\n");
        s.tap(kP);
        ASSERT_EQ(inside(s.game).flow.state(), GameState::Playing);
        s.tap(kS);
        EXPECT_FALSE(s.sounds->muted);
        EXPECT_EQ(fileText(), "sound=on\n");
        s.tap(kP);
        ASSERT_EQ(inside(s.game).flow.state(), GameState::Paused);
        s.tap(kS);
        EXPECT_TRUE(s.sounds->muted);
        // The temporary file used for writing must not be left lying beside the settings.
        EXPECT_FALSE(std::filesystem::exists(settings + ".tmp"));
    }
    // The last tap of the first session muted the sound, so this one has to begin muted without a
    // key being pressed.
    GameSession again{5, log};
    EXPECT_TRUE(again.sounds->muted);
    EXPECT_EQ(again.game.getState(), GameState::Menu);
}

static bool soundOnIn(const std::string& path) {
    // A new object each time, so a value from an earlier file cannot stand in for one that is
    // missing.
    Settings settings;
    settings.load(path);
    return settings.isOn(Setting::Sound);
}

TEST(SoundSetting, ReadsWhatWasWrittenAndDefaultsToOn) {
    std::string folder = harness::tempPath("read");
    std::filesystem::create_directories(folder);
    std::string path = folder + "/settings.ini";
    // Only a readable "off" turns the sound off. Unknown values, an empty file and no file at all
    // leave it on, other keys are passed over, and neither a carriage return nor a missing last
    // line end spoils the value.
    const struct {
        const char* text; // none: no file
        bool on;
    } rows[] = {
        {nullptr, true},           {"sound=off\n", false},  {"sound=on\n", true},
        {"sound=off\r\n", false},  {"sound=maybe\n", true}, {"", true},
        {"x=1\nsound=off", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text ? row.text : "(none)");
        // Removing a file that is not there is no error, so this also works for the first row.
        // Without it, the row with no file would read whatever lay there before.
        std::filesystem::remove(path);
        if (row.text)
            std::ofstream(path, std::ios::binary) << row.text;
        EXPECT_EQ(soundOnIn(path), row.on);
    }
    std::string why;
    // Off comes first and on second, so each round ends in a different value and the second one
    // has to replace what the first wrote.
    for (bool on : {false, true}) {
        ASSERT_EQ(SettingsFile::update(path, {{"sound", on ? "on" : "off"}}, 0, why),
                  RecordFile::Outcome::Written);
        EXPECT_EQ(soundOnIn(path), on);
    }
    // The directory is kept and only the file name replaced; a bare name gives a bare name.
    EXPECT_EQ(RecordKeeper::settingsBeside("../resources/highscore.log"),
              "../resources/settings.ini");
    EXPECT_EQ(RecordKeeper::settingsBeside("highscore.log"), "settings.ini");
    // The folder "missing" does not exist, so the update reports a failure instead of creating it.
    EXPECT_EQ(SettingsFile::update(folder + "/missing/settings.ini", {{"sound", "on"}}, 0, why),
              RecordFile::Outcome::Failed);
}

// On the desktop the device opens right after the first frame: nothing is
// asked of it before, then what the state calls for, as if it had been open
// all along (the menu's loop, or a run's that began before the first frame).
TEST(SoundDevice, OpensAfterTheFirstFrameWithWhatTheStateCallsFor) {
    for (bool runFirst : {false, true}) {
        SCOPED_TRACE(runFirst ? "a run begun in the first pass" : "the menu");
        // Set up by hand, because the sound has to be told to wait before start() is called.
        harness::initVideo();
        harness::useControlledClock();
        harness::setTicks(1000);
        harness::drainEvents();
        MyProjectMain game;
        game.setHighscorePath(harness::tempPath("highscore.log"));
        auto recorder = std::make_unique<RecordingSoundPlayer>();
        // Taken before the move: ownership goes to the game, but the object stays where it is, so
        // the reference holds for as long as the game keeps the player.
        RecordingSoundPlayer& player = *recorder;
        game.setSoundPlayer(std::move(recorder));
        game.useAdditions(AdditionSettings::classicOnly());
        game.openSoundAfterFirstFrame(true);
        ASSERT_EQ(game.start("Fathomdrift", 1100, 750, "../resources/NotoSans-Regular.ttf", 20), 0);
        EXPECT_TRUE(player.log.empty());
        if (runFirst)
            harness::pushKeyDown(kP);
        harness::advance(16);
        game.runPass();
        if (runFirst) {
            EXPECT_EQ(loopState(player, Sound::RunBed), Loop::Running);
            EXPECT_EQ(loopState(player, Sound::MenuBed), Loop::Stopped);
        } else {
            EXPECT_EQ(loopState(player, Sound::MenuBed), Loop::Running);
            EXPECT_EQ(loopState(player, Sound::RunBed), Loop::Stopped);
        }
        harness::pushKeyUp(kP);
        harness::advance(16);
        game.runPass();
        // A second pass must keep the loop going, not stop or swap it now that the device is open.
        EXPECT_EQ(loopState(player, runFirst ? Sound::RunBed : Sound::MenuBed), Loop::Running);
        game.shutDown();
        // Left-over events would otherwise reach the second round's game.
        harness::drainEvents();
    }
}

TEST(PingRhythm, QuickensWithNearnessWithinBounds) {
    const struct {
        double distance;
        int interval;
    } rows[] = {{2000, 1500}, {600, 1500}, {400, 1000}, {200, 500}, {64, 160}, {0, 160}};
    for (const auto& row : rows)
        EXPECT_EQ(SoundDirector::pingInterval(row.distance), row.interval) << row.distance;
}
