// The additions of a player's first minute, played through the whole game:
// the prompts shown at their moment and retired by the player's own action,
// none for a veteran; the torpedo's edge warning before it enters; the
// burst, the cause and the record on the game-over panel; "+1" at each
// point; the pause's exits; and none of it in Classic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "AdditionSettings.h"
#include "Coin.h"
#include "CrashBurst.h"
#include "CrashedDialogBox.h"
#include "Files.h"
#include "Flare.h"
#include "Fuel.h"
#include "GameHarness.h"
#include "GameObjectManager.h"
#include "HelpDialogBox.h"
#include "InputEvent.h"
#include "NavalMine.h"
#include "PanelLines.h"
#include "PausedDialogBox.h"
#include "PromptBanner.h"
#include "RisingMine.h"
#include "ScorePops.h"
#include "Submarine.h"
#include "Torpedo.h"
#include "TorpedoWarning.h"
#include "WorldProbe.h"

namespace {

using Prompt = PromptCoach::Prompt;
// The one key starts a run from the menu, pauses it and resumes it, so the tests below count their
// taps: the first gives Playing, the second Paused, the third Playing again.
constexpr int kP = config::keys::play;
constexpr int kF = config::keys::flare;

// A private folder: its record and settings are this test's alone.
std::string freshRecord(int best = -1) {
    const std::string folder = harness::tempPath("first-minute");
    std::filesystem::create_directories(folder);
    const std::string record = folder + "/highscore.log";
    // A negative best writes no record, which is how the tests stand for a new player. Zero or
    // more writes a record line with that many points, and the game built on the path afterwards
    // finds it.
    if (best >= 0)
        files::writeFile(record, files::log(500, best, "00:40"));
    return record;
}

// The tests rely on the defaults: prompts for the first runs, the edge warning, full motion and no
// Classic. A test that needs something else starts from the same defaults and changes single
// fields.
AdditionSettings withAdditions() {
    return AdditionSettings{};
}

// One game with its settings, ready in its menu, and short ways into the parts the tests read or
// set. The session s must stay declared before g, since members are initialised in that order and
// g refers to the game inside s.
struct Session {
    GameSession s;
    MyProjectMain& g = s.game;
    explicit Session(const AdditionSettings& chosen, int best = -1, unsigned seed = 23)
        : s(seed, freshRecord(best)) {
        // The settings go in before any key is tapped, so the first run already starts under them.
        // The record is written earlier still, as freshRecord runs while the arguments for s are
        // evaluated.
        g.useAdditions(chosen);
    }
    const FirstMinute& fm() { return g.additions(); }
    Submarine& sub() { return *inside(g).scene.submarine(); }
    GameObjectManager& items() { return *inside(g).scene.items(); }
    GameState state() { return inside(g).flow.state(); }
    // Looks for the very object by its address in the list the game holds at this moment. Being
    // listed is separate from being shown: the torpedo's warning is listed from the start of a
    // run, while its isShown() changes.
    bool listed(const DisplayableObject* object) {
        const auto& list = g.getObjects();
        return std::find(list.begin(), list.end(), object) != list.end();
    }
    // Passes until pred holds, at most `deadline` of them; whether it did.
    template <class F> bool passUntil(F&& pred, int deadline = 2000, int ms = 16) {
        // The condition is tested before each pass, so one that already holds costs no pass, and
        // once more after the last. The limit counts passes, not time: 400 passes of 16 ms are 6.4
        // s of play, 200 passes of 1 ms only 0.2 s.
        for (int i = 0; i < deadline; ++i) {
            if (pred())
                return true;
            s.pass(ms);
        }
        return pred();
    }
    // An item into the current batch, its picture centred on (cx, cy).
    template <class T> T* add(int cx, int cy) {
        auto& m = items();
        // The manager takes over the item; the caller gets a plain pointer that it must not
        // delete.
        T* item = m.own(std::make_unique<T>(&g, 0, 0));
        SDL_Surface* picture = item->getImageSurface();
        // With the position at zero, getX() and getY() return just the offset the item adds to its
        // picture. Taking that off again centres the picture: for cx 100, a picture 40 wide and an
        // offset of 3, x becomes 100 - 20 - 3 = 77, and the picture starts at 80.
        item->x = item->y = 0.0;
        const int dx = item->getX(), dy = item->getY();
        item->x = cx - picture->w / 2 - dx;
        item->y = cy - picture->h / 2 - dy;
        // Current and previous screen position are set alike, so the item does not seem to have
        // come from (0, 0), where it was constructed.
        item->currentScreenX = item->previousScreenX = static_cast<int>(item->x);
        item->currentScreenY = item->previousScreenY = static_cast<int>(item->y);
        item->markRedrawArea();
        // The batch is an array ended by a null pointer, and currentCount includes that null. With
        // three items and the null the count is 4: the new item takes index 3, the null moves to
        // index 4 and the count becomes 5. The array must have room for the one more entry.
        int at = 0;
        while (at < m.currentCount && m.currentList[at])
            ++at;
        m.currentList[at] = item;
        m.currentList[at + 1] = nullptr;
        m.currentCount = at + 2;
        return item;
    }
};

} // namespace

// One run carried through the four prompts in turn. Each step starts from what the one before left
// behind, so a prompt that is not retired would spoil the checks after it, and the steps cannot be
// reordered freely.
TEST(FirstRunPrompts, EachShownAtItsMomentAndRetiredByThePlayersOwnAction) {
    Session t(withAdditions());
    t.s.tap(kP, 0);
    ASSERT_EQ(t.state(), GameState::Playing);
    ASSERT_TRUE(t.fm().promptsThisRun());

    // Steering first, in words the bindings spell.
    t.s.pass(16);
    EXPECT_EQ(t.fm().prompt(), Prompt::Steer);
    EXPECT_NE(t.fm().banner()->text().find("arrow keys"), std::string::npos);
    EXPECT_TRUE(t.listed(t.fm().banner()));
    t.s.hold(SDLK_UP);
    t.s.passes(3);
    t.s.release(SDLK_UP);
    // Retiring a prompt takes it off prompt() but not its wording: promptText() still answers for
    // steering after the player has steered.
    EXPECT_TRUE(t.g.additions().banner() && !t.fm().promptText(Prompt::Steer).empty());
    EXPECT_NE(t.fm().prompt(), Prompt::Steer);

    // The torpedo from behind, with the flare's key: F retires it.
    ASSERT_TRUE(t.passUntil([&] { return t.fm().prompt() == Prompt::Torpedo; }, 400));
    EXPECT_NE(t.fm().banner()->text().find("behind you! Press F"), std::string::npos);
    t.s.tap(kF);
    EXPECT_NE(t.fm().prompt(), Prompt::Torpedo);

    // Fuel running down: a can taken retires it.
    inside(t.sub()).fuel = 70.0;
    // Passes of 1 ms let the prompt come up while the run hardly moves on, so the submarine is
    // still about where it was when the can is laid on it.
    ASSERT_TRUE(t.passUntil([&] { return t.fm().prompt() == Prompt::Fuel; }, 200, 1));
    EXPECT_NE(t.fm().banner()->text().find("fuel cans"), std::string::npos);
    // The can lies on the submarine itself, so passes of no length are enough for it to be taken.
    // Fuel above 99 after the 70 set before shows that it really was taken, and not just that the
    // prompt went away.
    t.add<Fuel>(t.sub().centreX(), t.sub().centreY());
    t.s.pass(0);
    t.s.pass(0);
    EXPECT_GT(inside(t.sub()).fuel, 99.0);
    EXPECT_NE(t.fm().prompt(), Prompt::Fuel);

    // A rising mine ahead; left behind, it retires its prompt.
    RisingMine* mine = t.add<RisingMine>(t.sub().centreX() + 400, 700);
    ASSERT_TRUE(t.passUntil([&] { return t.fm().prompt() == Prompt::Mines; }, 200, 1));
    EXPECT_NE(t.fm().banner()->text().find("Mines rise"), std::string::npos);
    // Puts the whole picture behind the submarine: with the submarine at x 200 and a picture 50
    // wide, the mine goes to 120 and its right edge to 170, 30 short of the submarine. No time has
    // to be played for it to be passed.
    mine->x = t.sub().x - NavalMine::mineImage.width() - 30;
    t.s.pass(0);
    t.s.pass(0);
    // All four prompts have been retired by now, so none may be left to take the place of the last
    // one.
    EXPECT_EQ(t.fm().prompt(), Prompt::None);
    // A search for null finds nothing unless the object list itself holds a null entry, so this
    // checks that the items slipped into the batch left none in it.
    EXPECT_FALSE(t.listed(nullptr));
}

TEST(FirstRunPrompts, ATouchPlayerIsToldOfTheTouchControls) {
    Session t(withAdditions());
    t.s.tap(kP, 0);
    // A single steering event of the touch kind is enough to switch the wording. The texts are
    // asked for by prompt, so neither has to be on the banner at that moment.
    InputEvent::pushUser(InputEvent::userSteer, 0, -600);
    t.s.pass(16);
    EXPECT_NE(t.fm().promptText(Prompt::Torpedo).find("Tap Flare"), std::string::npos);
    EXPECT_NE(t.fm().promptText(Prompt::Steer).find("Drag"), std::string::npos);
}

TEST(FirstRunPrompts, NoneForAVeteranNorInClassicAndAlwaysWhenAskedAgain) {
    struct Case {
        const char* name;
        int best;
        AdditionSettings::Prompts prompts;
        int promptRuns;
        bool classic;
        bool shown;
    } cases[] = {
        {"a new player", -1, AdditionSettings::Prompts::FirstRuns, 0, false, true},
        {"a record on file", 5, AdditionSettings::Prompts::FirstRuns, 0, false, false},
        {"three runs prompted already", -1, AdditionSettings::Prompts::FirstRuns, 3, false, false},
        {"the prompts switched off", -1, AdditionSettings::Prompts::Off, 0, false, false},
        {"Classic", -1, AdditionSettings::Prompts::FirstRuns, 0, true, false},
        {"asked for again, with a record", 5, AdditionSettings::Prompts::Always, 3, false, true},
    };
    // Each case gets a game of its own. The last one has both a record and three prompted runs,
    // either of which silences the prompts under FirstRuns, to show that Always overrules them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdditionSettings chosen;
        chosen.prompts = c.prompts;
        chosen.promptRuns = c.promptRuns;
        chosen.classic = c.classic;
        Session t(chosen, c.best);
        t.s.tap(kP, 0);
        bool seen = false;
        // Watches up to 300 passes, 4.8 s of play, and stops early if the run ends. One prompt in
        // any pass makes a case count as shown, while a case expected to show none must stay
        // silent throughout. The banner's text is watched as well as the prompt, so words left on
        // it would count too.
        for (int i = 0; i < 300 && t.state() == GameState::Playing; ++i) {
            t.s.pass(16);
            seen = seen || t.fm().prompt() != Prompt::None;
            seen = seen || !t.fm().banner()->text().empty();
        }
        EXPECT_EQ(seen, c.shown);
    }
}

TEST(FirstRunPrompts, StopAfterAFewRunsCountedInTheSettingsFile) {
    const std::string record = freshRecord();
    // The session is built directly, not through Session, because the test needs the record's path
    // afterwards to find the settings file beside it.
    GameSession s(23, record);
    MyProjectMain& g = s.game;
    g.useAdditions(withAdditions());
    // Goes one run past the limit: the runs up to it must be prompted and the one after it must
    // not. The first run starts from the menu with the play key, the later ones from the game-over
    // panel with restart.
    for (int run = 1; run <= AdditionSettings::promptRunLimit + 1; ++run) {
        s.tap(run == 1 ? kP : config::keys::restart, 0);
        ASSERT_EQ(inside(g).flow.state(), GameState::Playing);
        EXPECT_EQ(g.additions().promptsThisRun(), run <= AdditionSettings::promptRunLimit)
            << "run " << run;
        // Almost no fuel ends the run in the next pass, so each run costs a single pass of play.
        inside(*inside(g).scene.submarine()).fuel = 0.5;
        s.pass(16);
        ASSERT_EQ(inside(g).flow.state(), GameState::GameOver);
    }
    s.game.shutDown();
    const std::string settings = files::readFile(RecordKeeper::settingsBeside(record));
    // The run past the limit must not be counted, so the file stays at the limit. The 3 is written
    // out here, so a change of promptRunLimit has to be made in this line as well.
    EXPECT_NE(settings.find("prompts.runs=3"), std::string::npos) << settings;
}

TEST(FirstRunPrompts, WhatThePlayerHasDoneStaysLearntInTheNextProgramRun) {
    const std::string record = freshRecord();
    {
        // The inner block destroys this first game before the second one opens the same record, so
        // only the files can carry anything over.
        GameSession s(23, record);
        s.game.useAdditions(withAdditions());
        s.tap(kP, 0);
        s.pass(16);
        ASSERT_EQ(s.game.additions().prompt(), Prompt::Steer);
        s.hold(SDLK_UP);
        s.passes(3);
        s.release(SDLK_UP);
        s.game.shutDown();
    }
    const std::string settings = files::readFile(RecordKeeper::settingsBeside(record));
    EXPECT_NE(settings.find("prompts.learnt=1"), std::string::npos) << settings;
    // The next start reads the file as set-up does: steering is not told again.
    GameSession s(23, record);
    MyProjectMain& g = s.game;
    AdditionSettings read = AdditionSettings::from(inside(g).records.settings());
    read.classic = false; // the test command's environment asks for Classic
    g.useAdditions(read);
    s.tap(kP, 0);
    // Prompts must still be on for this run. Otherwise the missing steering prompt below would
    // prove nothing about what was learnt.
    ASSERT_TRUE(g.additions().promptsThisRun());
    // The first program run had the steering prompt after a single pass, so 60 passes, about a
    // second, leave it ample time to turn up if the file were ignored.
    for (int i = 0; i < 60; ++i) {
        s.pass(16);
        EXPECT_NE(g.additions().prompt(), Prompt::Steer);
    }
}

TEST(EdgeWarning, ShownAtTheTorpedosHeightBeforeItEntersAndGoneOnceInView) {
    Session t(withAdditions());
    t.s.tap(kP, 0);
    const TorpedoWarning* warning = t.fm().warning();
    ASSERT_TRUE(t.listed(warning));
    int before = 0;
    bool entered = false;
    for (int i = 0; i < 1500 && t.state() == GameState::Playing && !entered; ++i) {
        t.s.pass(16);
        const Torpedo* torpedo = t.items().torpedo;
        if (!torpedo)
            continue;
        // The torpedo comes in from the left and is out of view until its right edge passes 0.
        // With a picture 60 wide, x = -60 still counts as off the screen and x = -59 as entered.
        const bool offScreen = torpedo->x + Torpedo::image.width() <= 0.0;
        if (offScreen && torpedo->visible) {
            ASSERT_TRUE(warning->isShown()) << "pass " << i;
            const int centre = static_cast<int>(torpedo->y + Torpedo::image.height() / 2.0);
            // The torpedo's height is fractional and the marker sits on a whole pixel, so two
            // pixels of difference are allowed.
            EXPECT_NEAR(warning->markerY(), centre, 2);
            // Drawn at the screen's left edge, at that height.
            const Uint32 at = harness::pixel(t.g.getScreen(), 10, warning->markerY()) & 0xFFFFFF;
            // The marker can have either of two colours at this spot, depending on the pass, so
            // both are accepted. The mask above drops the top byte, which is no part of the
            // colour.
            EXPECT_TRUE(at == 0xFF3B2F || at == 0xFFD0C8) << std::hex << at;
            ++before;
        } else if (!offScreen) {
            entered = true;
            EXPECT_FALSE(warning->isShown());
        }
    }
    EXPECT_GT(before, 10) << "passes warned before it entered";
    EXPECT_TRUE(entered);
}

TEST(EdgeWarning, ShowsTheFlaresPullAndIsOffWhenSwitchedOffOrClassic) {
    {
        Session t(withAdditions());
        t.s.tap(kP, 0);
        t.s.tap(kF, 16);
        t.s.pass(16);
        ASSERT_TRUE(t.items().torpedo);
        // The flare has to have become the torpedo's target first, since showsPull() is checked on
        // that basis.
        ASSERT_EQ(t.items().torpedo->target, t.sub().flare());
        EXPECT_TRUE(t.fm().warning()->isShown());
        EXPECT_TRUE(t.fm().warning()->showsPull());
    }
    for (bool classic : {false, true}) {
        AdditionSettings chosen;
        chosen.edgeWarning = false;
        chosen.classic = classic;
        Session t(chosen);
        t.s.tap(kP, 0);
        t.s.pass(16);
        // Switched off means not listed for drawing at all, which is stricter than listed but not
        // shown.
        EXPECT_FALSE(t.listed(t.fm().warning()));
    }
}

TEST(RunEndFeedback, ThePanelNamesTheCauseOfEachEnding) {
    enum class How { SeaFloor, Mine, Torpedo, OutOfFuel };
    struct Case {
        How how;
        const char* title;
        const char* cause; // none: no cause line
    } cases[] = {
        {How::SeaFloor, "CRASHED", "Cause: the sea floor"},
        {How::Mine, "CRASHED", "Cause: a mine"},
        {How::Torpedo, "CRASHED", "Cause: the torpedo"},
        {How::OutOfFuel, "OUT OF FUEL", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + std::string(" ") + (c.cause ? c.cause : "-"));
        Session t(withAdditions());
        t.s.tap(kP, 0);
        switch (c.how) {
        case How::SeaFloor:
            t.s.hold(SDLK_DOWN);
            break;
        case How::Mine:
            t.add<NavalMine>(t.sub().centreX(), t.sub().centreY());
            break;
        case How::Torpedo: {
            Torpedo* torpedo = t.items().torpedo;
            ASSERT_TRUE(torpedo);
            // Moves the run's own torpedo onto the submarine. The screen positions are set along
            // with x and y, as in Session::add, so that all of them agree on the new place.
            torpedo->x = t.sub().x + 10;
            torpedo->y = t.sub().y + 8;
            torpedo->currentScreenX = torpedo->previousScreenX = static_cast<int>(torpedo->x);
            torpedo->currentScreenY = torpedo->previousScreenY = static_cast<int>(torpedo->y);
            torpedo->markRedrawArea();
            break;
        }
        case How::OutOfFuel:
            inside(t.sub()).fuel = 1.0;
            break;
        }
        // Only the dive to the sea floor needs time to pass. The other endings are already set up,
        // so passes of no length bring them about without the scene moving on and another cause
        // getting in first.
        ASSERT_TRUE(t.passUntil([&] { return t.state() == GameState::GameOver; }, 2000,
                                c.how == How::SeaFloor ? 16 : 0));
        t.s.release(SDLK_DOWN);
        EXPECT_STREQ(inside(t.g).scene.crashedDialog()->shownTitle(), c.title);
        const std::string lines = t.fm().endLines()->joined();
        if (c.cause) {
            EXPECT_NE(lines.find(c.cause), std::string::npos) << lines;
        } else {
            EXPECT_EQ(lines.find("Cause"), std::string::npos) << lines;
        }
    }
}

TEST(RunEndFeedback, NewBestOnlyWhenTheRecordWasBeatenAndTheRunAgainstTheBest) {
    struct Case {
        int best;
        int points;
        const char* line;
    } cases[] = {
        {5, 2, "This run: 2, the best: 5"},
        {5, 5, "This run: 5, the best: 5"},
        {5, 6, "New best: 6 (the best was 5)"},
        {-1, 1, "New best: 1 (the best was 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Session t(withAdditions(), c.best);
        t.s.tap(kP, 0);
        // Sets the score directly and then lets the fuel run out, so no coin or distance can alter
        // the number the panel has to show.
        inside(t.g).rules.run().points = c.points;
        inside(t.sub()).fuel = 1.0;
        t.s.pass(0);
        ASSERT_EQ(t.state(), GameState::GameOver);
        const std::string lines = t.fm().endLines()->joined();
        EXPECT_NE(lines.find(c.line), std::string::npos) << lines;
        // Equalling the record is not a new best: 5 points against 5 must not say so. No record
        // counts as 0, so with best -1 a single point is enough, as 1 > max(-1, 0).
        EXPECT_EQ(lines.find("New best") != std::string::npos, c.points > std::max(c.best, 0));
    }
}

TEST(RunEndFeedback, TheSubmarineBurstsWhereItCrashedBeforeThePanelCoversTheScene) {
    for (bool reducedMotion : {false, true}) {
        SCOPED_TRACE(reducedMotion ? "reduced motion" : "full motion");
        AdditionSettings chosen;
        chosen.reducedMotion = reducedMotion;
        Session t(chosen);
        t.s.tap(kP, 0);
        t.s.pass(16);
        const int cx = t.sub().centreX(), cy = t.sub().centreY();
        t.add<NavalMine>(cx, cy);
        t.s.pass(16);
        // The run ends at its step, as ever; the panel waits for the burst.
        ASSERT_EQ(t.state(), GameState::GameOver);
        const CrashBurst* burst = t.fm().burst();
        EXPECT_TRUE(t.listed(burst));
        EXPECT_FALSE(t.listed(inside(t.g).scene.crashedDialog()));
        // The burst is asked about the engine's ticks, not the game clock, which stands still once
        // the run is over.
        const int now = static_cast<int>(BaseEngine::ticks());
        // Reduced motion takes away the flash only. The burst itself, and the panel's wait for it,
        // are the same in both rounds.
        EXPECT_EQ(burst->isFlashing(now), !reducedMotion);
        EXPECT_TRUE(burst->isBursting(now));
        // The page does not rest while it bursts, though the game clock stands still.
        EXPECT_EQ(t.g.quietFor(), 0);
        // The explosion's picture where the submarine was.
        EXPECT_EQ(burst->centreX(), cx);
        EXPECT_EQ(burst->centreY(), cy);
        // The duration in passes of 16 ms, plus ten passes of slack. A panel that comes later than
        // that fails the test.
        EXPECT_TRUE(t.passUntil([&] { return t.listed(inside(t.g).scene.crashedDialog()); },
                                CrashBurst::durationMs / 16 + 10));
        EXPECT_FALSE(t.listed(burst));
        EXPECT_TRUE(t.listed(t.fm().endLines()));
        EXPECT_NE(t.g.quietFor(), 0) << "the page may rest once the panel shows";
    }
}

TEST(RunEndFeedback, PlusOneRisesAtACoinAndAtEachHundredMetres) {
    Session t(withAdditions());
    t.s.tap(kP, 0);
    t.add<Coin>(t.sub().centreX(), t.sub().centreY());
    t.s.pass(0);
    EXPECT_EQ(inside(t.g).rules.run().points, 1);
    EXPECT_EQ(t.fm().pops()->count(), 1);
    EXPECT_TRUE(t.listed(t.fm().pops()));
    // Just short of the hundred, so the next pass carries the run over it. The coin's pop is still
    // alive then, which makes the count 2.
    inside(t.g).rules.run().distance = 99.9;
    t.s.pass(16);
    EXPECT_EQ(t.fm().pops()->count(), 2);
    // Each rises and is gone within its life.
    t.s.passes(ScorePops::lifeMs / 16 + 2);
    // The division drops a remainder, and the two extra passes make up for it: a life of 1000 ms
    // would give 62 + 2 passes, or 1024 ms. Another point earned in that time would leave a pop of
    // its own here.
    EXPECT_EQ(t.fm().pops()->count(), 0);
}

TEST(RunEndFeedback, PlusOneRisesOnlyWithoutReducedMotion) {
    for (bool still : {false, true}) {
        AdditionSettings chosen;
        chosen.reducedMotion = still;
        Session t(chosen);
        t.s.tap(kP, 0);
        t.add<Coin>(t.sub().centreX(), t.sub().centreY());
        t.s.pass(0);
        t.s.passes(20);
        // After 20 passes, 320 ms, the pop must still be alive in both rounds. Reduced motion
        // keeps the pop and only stops it from rising.
        ASSERT_EQ(t.fm().pops()->count(), 1);
        EXPECT_EQ(t.fm().pops()->risen(0) == 0, still);
    }
}

TEST(PauseExits, RestartAndMenuLeaveAPausedRunKeepingItsRecordButNotInClassic) {
    for (bool classic : {false, true}) {
        SCOPED_TRACE(classic ? "Classic" : "with the additions");
        for (int key : {config::keys::restart, config::keys::menu}) {
            AdditionSettings chosen;
            chosen.classic = classic;
            // Written anew for each key, so the 4 points saved in the round before cannot pass for
            // this round's result.
            const std::string record = freshRecord(2);
            GameSession s(23, record);
            MyProjectMain& g = s.game;
            g.useAdditions(chosen);
            s.tap(kP, 0);
            s.passes(10);
            inside(g).rules.run().points = 4;
            s.passes(2);
            s.tap(kP);
            ASSERT_EQ(inside(g).flow.state(), GameState::Paused);
            const PanelLines* lines = g.additions().pauseLines();
            const auto& list = g.getObjects();
            EXPECT_EQ(std::find(list.begin(), list.end(), lines) != list.end(), !classic);
            if (!classic) {
                EXPECT_EQ(lines->joined(), "R = Restart\nM = Menu\n");
            }
            s.tap(key);
            if (classic) {
                // In Classic the key does nothing at all, and the run stays paused.
                EXPECT_EQ(inside(g).flow.state(), GameState::Paused);
                continue;
            }
            EXPECT_EQ(inside(g).flow.state(),
                      key == config::keys::restart ? GameState::Playing : GameState::Menu);
            // The run left behind is closed like a finished one: its 4 points beat the 2 on file
            // and are saved, both in memory and in the record, and only then does the score start
            // again from 0.
            EXPECT_EQ(inside(g).rules.run().points, 0);
            EXPECT_EQ(inside(g).rules.run().best, 4);
            EXPECT_NE(files::readFile(record).find("points=4"), std::string::npos);
            if (key == config::keys::restart) {
                // The pause froze the clock, and restart leaves it without resuming first. A clock
                // still frozen would leave the new run standing still.
                EXPECT_FALSE(inside(g).clock.isFrozen());
            }
        }
    }
}

TEST(Classic, NoAdditionInAnyStateAndTheHelpSaysWhatThePromptsTeach) {
    for (bool classic : {true, false}) {
        AdditionSettings chosen;
        chosen.classic = classic;
        Session t(chosen);
        // Menu, help, a run, its pause, its end.
        auto own = [&] {
            // Counts the six objects of the additions that are in the drawing list right now,
            // compared by address.
            int n = 0;
            for (const DisplayableObject* object : t.g.getObjects())
                if (object == t.fm().banner() || object == t.fm().warning() ||
                    object == t.fm().burst() || object == t.fm().pops() ||
                    object == t.fm().endLines() || object == t.fm().pauseLines())
                    ++n;
            return n;
        };
        // The sum covers four moments: the menu, the run, its pause and its end. In Classic a
        // single addition at any of them makes it more than 0.
        int seen = own();
        t.s.tap(config::keys::help);
        // Kept to compare with the help opened by a second, fresh game below, which must list just
        // as many objects.
        const size_t helpList = t.g.getObjects().size();
        t.s.tap(config::keys::help);
        t.s.tap(kP);
        seen += own();
        t.s.tap(kP);
        seen += own();
        t.s.tap(kP);
        inside(t.sub()).fuel = 1.0;
        t.s.pass(16);
        seen += own();
        if (classic) {
            EXPECT_EQ(seen, 0);
            EXPECT_FALSE(t.g.getObjects().back() != inside(t.g).scene.crashedDialog());
        } else {
            EXPECT_GE(seen, 5);
        }
        // The help's tips box under the help page, with the additions only.
        Session h(chosen);
        h.s.tap(config::keys::help);
        EXPECT_EQ(h.g.getObjects().size(), helpList);
        // In Classic the help page is the last object in the list. With the additions something
        // else follows it.
        EXPECT_EQ(h.g.getObjects().back() == inside(h.g).scene.helpDialog(), classic);
    }
}

namespace {

// How long a new player's first run lasts, in game seconds: with no input
// at all, or doing what the prompts say (steer, a flare for the torpedo,
// fuel cans, keep clear of the mines below) and keeping it up once told.
double firstRun(unsigned seed, bool followPrompts) {
    Session t(withAdditions(), -1, seed);
    t.s.tap(kP, 0);
    bool up = false, down = false, told = false;
    int climbFor = 0;
    // Sends a key event only when the wish changes, and remembers the state in held, so a key kept
    // down for many passes is pressed once and released once.
    auto press = [&](int key, bool& held, bool want) {
        if (want != held)
            want ? t.s.hold(key) : t.s.release(key);
        held = want;
    };
    // At most 18,000 passes of 16 ms, or 288 s, so a run that never ends by itself cannot hang the
    // test.
    for (int pass = 0; pass < 60 * 60 * 5 && t.state() == GameState::Playing; ++pass) {
        if (followPrompts) {
            const Prompt prompt = t.fm().prompt();
            // Once told of the torpedo, the player flares whenever it closes in.
            told = told || prompt == Prompt::Torpedo;
            const Torpedo* torpedo = t.items().torpedo;
            // The torpedo counts as chasing while it aims at the submarine, not at a flare, and
            // its nose is less than 150 behind the submarine's x. With the submarine at 300 and a
            // picture 60 wide, that is from x = 90 on.
            const bool chasing = torpedo && torpedo->visible && torpedo->target == &t.sub() &&
                                 torpedo->x + Torpedo::image.width() > t.sub().x - 150;
            // No second flare while one is out. The key's press and release are queued here and
            // handled in the pass at the end of the loop.
            if (told && (prompt == Prompt::Torpedo || chasing) && !t.sub().flare()->visible) {
                harness::pushKeyDown(kF);
                harness::pushKeyUp(kF);
                // And steers away from the flare it sinks toward.
                climbFor = 60;
            }
            // Otherwise a cruising depth well above the moored mines.
            const double y = t.sub().y;
            // y grows downwards, so a negative speed is a climb. For 60 passes after a flare the
            // player climbs as far as y 60; otherwise up is held only below 140 and until the
            // climb reaches 40. At y 150 and speed -10 it is held, at -45 let go.
            const bool climb = climbFor-- > 0 ? y > 60 : y > 140 && inside(t.sub()).velocityY > -40;
            press(SDLK_UP, up, climb);
            // Down is held only above 100 and never together with up. Between 100 and 140 neither
            // key is held, which keeps the submarine from swinging between the two.
            press(SDLK_DOWN, down, !climb && y < 100 && inside(t.sub()).velocityY < 40);
        }
        t.s.pass(16);
    }
    static const char* const causes[] = {"out of fuel", "the sea floor", "a mine", "the torpedo"};
    // The cause's number picks the text, so the four texts must stay in the order of the values
    // crashCause() returns. A value added there needs a text here too, or the index runs past the
    // end.
    std::printf("  seed %u, %s: %.1f s, ended by %s\n", seed,
                followPrompts ? "following" : "no input", inside(t.g).rules.run().playTime,
                causes[static_cast<int>(inside(t.g).rules.crashCause())]);
    return inside(t.g).rules.run().playTime;
}

} // namespace

// The figures are printed to be read, not checked: a run only has to last longer than nothing.
// Both ways of playing use the same six seeds, so their figures can be compared.
TEST(FirstRunFigures, HowLongANewPlayersFirstRunLasts) {
    for (bool follow : {false, true}) {
        double least = 1e9, most = 0, sum = 0;
        const int seeds = 6;
        for (unsigned seed = 1; seed <= static_cast<unsigned>(seeds); ++seed) {
            const double lasted = firstRun(seed * 7919u, follow);
            least = std::min(least, lasted);
            most = std::max(most, lasted);
            sum += lasted;
            EXPECT_GT(lasted, 0.0);
        }
        std::printf("FIGURE first run, %s: %.1f to %.1f s (mean %.1f s over %d seeds)\n",
                    follow ? "following the prompts" : "no input", least, most, sum / seeds, seeds);
    }
}

// Pictures of each prompt, the warning and the new panel lines, as BMP files
// into the folder FATHOMDRIFT_SHOTS names (skipped without it).
TEST(FirstMinuteShots, EachPromptTheWarningAndThePanels) {
    const char* folder = std::getenv("FATHOMDRIFT_SHOTS");
    // An unset variable and an empty one are treated alike, so an ordinary test run writes no
    // files.
    if (!folder || !*folder)
        GTEST_SKIP() << "FATHOMDRIFT_SHOTS names no folder";
    auto shoot = [&](Session& t, const char* name) {
        const std::string path = std::string(folder) + "/" + name + ".bmp";
        EXPECT_EQ(SDL_SaveBMP(t.g.getScreen(), path.c_str()), 0) << path;
    };
    {
        Session t(withAdditions());
        t.s.tap(kP, 0);
        t.s.passes(20);
        ASSERT_EQ(t.fm().prompt(), Prompt::Steer);
        shoot(t, "prompt-steer");
        t.s.hold(SDLK_UP);
        t.s.passes(4);
        t.s.release(SDLK_UP);
        ASSERT_TRUE(t.passUntil([&] { return t.fm().prompt() == Prompt::Torpedo; }, 400));
        t.s.passes(2);
        // The warning may already be gone when the prompt comes up, so the file's name tells which
        // of the two the picture shows.
        shoot(t, t.fm().warning()->isShown() ? "prompt-torpedo-and-warning" : "prompt-torpedo");
        t.s.tap(kF);
        t.s.passes(6);
        if (t.fm().warning()->isShown())
            shoot(t, "warning-flare-pull");
        inside(t.sub()).fuel = 70.0;
        ASSERT_TRUE(t.passUntil([&] { return t.fm().prompt() == Prompt::Fuel; }, 300));
        t.s.passes(2);
        shoot(t, "prompt-fuel");
        t.add<Fuel>(t.sub().centreX(), t.sub().centreY());
        t.s.pass(16);
        t.add<RisingMine>(t.sub().centreX() + 420, 430);
        // A pause and its end list the mine for drawing too.
        t.s.tap(kP);
        t.s.tap(kP);
        ASSERT_TRUE(t.passUntil([&] { return t.fm().prompt() == Prompt::Mines; }, 300));
        t.s.passes(30);
        shoot(t, "prompt-mines");
        t.add<Coin>(t.sub().centreX(), t.sub().centreY());
        // Twelve passes, 192 ms, let the pop rise clear of the coin's place before the picture is
        // taken.
        t.s.passes(12);
        shoot(t, "plus-one-coin");
        t.s.tap(kP);
        shoot(t, "paused-restart-menu");
        t.s.tap(kP);
        t.add<NavalMine>(t.sub().centreX(), t.sub().centreY());
        // One pass after the hit the flash is showing; 20 passes later, 320 ms, the picture is of
        // the burst itself.
        t.s.pass(16);
        shoot(t, "burst-flash");
        t.s.passes(20);
        shoot(t, "burst");
        ASSERT_TRUE(t.passUntil([&] { return t.listed(inside(t.g).scene.crashedDialog()); }));
        t.s.pass(16);
        shoot(t, "gameover-mine-new-best");
    }
    {
        Session t(withAdditions());
        t.s.tap(kP, 0);
        t.s.hold(SDLK_UP);
        t.s.passes(10);
        t.s.release(SDLK_UP);
        // No input after that: the torpedo's warning alone, then its hit.
        ASSERT_TRUE(t.passUntil([&] { return t.fm().warning()->isShown(); }, 400));
        t.s.passes(3);
        shoot(t, "warning");
        ASSERT_TRUE(t.passUntil([&] { return t.state() == GameState::GameOver; }, 3000));
        // Play goes on past the burst for four passes, so the picture shows the panel that waits
        // for it.
        t.s.passes(CrashBurst::durationMs / 16 + 4);
        shoot(t, "gameover-torpedo");
    }
    {
        Session t(withAdditions(), 12);
        t.s.tap(kP, 0);
        t.s.hold(SDLK_DOWN);
        ASSERT_TRUE(t.passUntil([&] { return t.state() == GameState::GameOver; }, 3000));
        t.s.release(SDLK_DOWN);
        t.s.passes(CrashBurst::durationMs / 16 + 4);
        shoot(t, "gameover-sea-floor-against-best");
    }
    {
        AdditionSettings still;
        still.reducedMotion = true;
        Session t(still, 12);
        t.s.tap(kP, 0);
        t.s.passes(10);
        inside(t.sub()).fuel = 1.0;
        t.s.pass(16);
        t.s.pass(16);
        shoot(t, "gameover-out-of-fuel");
        t.s.tap(config::keys::menu);
        t.s.tap(config::keys::help);
        t.s.passes(3);
        shoot(t, "help-with-tips");
    }
    {
        // The same pause and mine crash as above but in Classic, so the pictures can be laid side
        // by side. Two passes are enough here, with no burst to wait for.
        Session t(AdditionSettings::classicOnly(), 12);
        t.s.tap(kP, 0);
        t.s.passes(10);
        t.s.tap(kP);
        shoot(t, "classic-paused");
        t.s.tap(kP);
        t.add<NavalMine>(t.sub().centreX(), t.sub().centreY());
        t.s.pass(16);
        t.s.pass(16);
        shoot(t, "classic-gameover");
    }
}
