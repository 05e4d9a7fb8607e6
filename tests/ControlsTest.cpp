// The controls: a desktop pad's buttons, hat and stick and the platform's
// injected inputs pushed through SDL's own queue (there is no joystick on
// these machines), the settings file that keeps bindings and the dead zone,
// and the keys panel that rebinds.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "Controls.h"
#include "Flare.h"
#include "GameHarness.h"
#include "HelpDialogBox.h"
#include "InputEvent.h"
#include "InputMap.h"
#include "KeyLabel.h"
#include "KeysDialogBox.h"
#include "MainDialogBox.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "Submarine.h"
#include "WorldProbe.h"

namespace {

namespace fs = std::filesystem;

// Pad buttons in the Linux xpad numbering.
constexpr int buttonA = 0, buttonB = 1, buttonY = 3, buttonBack = 6, buttonStart = 7;

// Queues one pad event; the game sees it at the next pass. What index means depends on type: an
// axis, a hat or a button. Value is the axis position or hat direction and is ignored for buttons.
void pushJoystick(Uint8 type, int index, int value = 0) {
    SDL_Event e;
    // Clears the fields not set below, among them the pad's number, which stays 0.
    std::memset(&e, 0, sizeof e);
    e.type = type;
    switch (type) {
    case SDL_JOYAXISMOTION:
        e.jaxis.type = type;
        e.jaxis.axis = static_cast<Uint8>(index);
        // The axis range is -32768 to 32767; a value outside it would not survive the cast.
        e.jaxis.value = static_cast<Sint16>(value);
        break;
    case SDL_JOYHATMOTION:
        e.jhat.type = type;
        e.jhat.hat = static_cast<Uint8>(index);
        e.jhat.value = static_cast<Uint8>(value);
        break;
    // Every type other than axis and hat is treated as a button, and all but a button down counts
    // as a release.
    default:
        e.jbutton.type = type;
        e.jbutton.button = static_cast<Uint8>(index);
        e.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        break;
    }
    // SDL copies the event into its queue, so the local may go out of scope.
    SDL_PushEvent(&e);
}

// Gives press and release a pass each, and leaves the button up so that the next call is a fresh
// press.
void pressButton(GameSession& s, int button) {
    pushJoystick(SDL_JOYBUTTONDOWN, button);
    s.pass();
    pushJoystick(SDL_JOYBUTTONUP, button);
    s.pass();
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text; // as the game writes: no CRLF on Windows
}

// A folder of its own for the record and the settings beside it.
fs::path freshFolder() {
    fs::path folder = harness::tempPath("controls");
    fs::create_directories(folder);
    return folder;
}

Submarine& submarineOf(MyProjectMain& g) {
    return *inside(g).scene.submarine();
}

} // namespace

TEST(PadButtons, StartBeginsPausesAndResumesARunAndTheOthersDoTheirActions) {
    GameSession s;
    ASSERT_EQ(s.startResult, 0);
    MyProjectMain& g = s.game;
    pressButton(s, buttonY);
    EXPECT_EQ(g.getState(), GameState::Help);
    pressButton(s, buttonY);
    EXPECT_EQ(g.getState(), GameState::Menu);
    pressButton(s, buttonStart);
    EXPECT_EQ(g.getState(), GameState::Playing);
    pressButton(s, buttonA);
    EXPECT_TRUE(submarineOf(g).flare()->visible);
    pressButton(s, buttonStart);
    EXPECT_EQ(g.getState(), GameState::Paused);
    pressButton(s, buttonStart);
    EXPECT_EQ(g.getState(), GameState::Playing);
    inside(g).rules.endRun(RunEnding::Crashed);
    s.passes(2);
    ASSERT_EQ(g.getState(), GameState::GameOver);
    pressButton(s, buttonB);
    EXPECT_EQ(g.getState(), GameState::Playing);
    inside(g).rules.endRun(RunEnding::Crashed);
    s.passes(2);
    pressButton(s, buttonBack);
    EXPECT_EQ(g.getState(), GameState::Menu);
}

// The hat steers as the arrow keys do; the left stick by its lean past the
// dead zone: lean l gives l of the acceleration, up to l of the top speed.
TEST(PadSteering, HatAndStickAccelerateBySteeringStrength) {
    const struct {
        const char* name;
        Uint8 type;
        int index;
        int value;
        double lean; // of the full acceleration, downward
    } cases[] = {
        {"hat down", SDL_JOYHATMOTION, 0, SDL_HAT_DOWN, 1.0},
        {"hat up and right", SDL_JOYHATMOTION, 0, SDL_HAT_UP | SDL_HAT_RIGHT, -1.0},
        {"stick full down", SDL_JOYAXISMOTION, 1, 32767, 1.0},
        {"stick inside the dead zone", SDL_JOYAXISMOTION, 1, 6000, 0.0},
        {"stick at 60 percent", SDL_JOYAXISMOTION, 1, 19660, (19660 / 32767.0 - 0.2) / 0.8},
        {"stick full up", SDL_JOYAXISMOTION, 1, -32768, -1.0},
        {"right stick is not steering", SDL_JOYAXISMOTION, 3, 32767, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameSession s;
        MyProjectMain& g = s.game;
        pressButton(s, buttonStart);
        ASSERT_EQ(g.getState(), GameState::Playing);
        Submarine& sub = submarineOf(g);
        pushJoystick(c.type, c.index, c.value);
        s.pass(16);
        inside(sub).velocityY = 0.0;
        const double y = sub.y;
        s.pass(100);
        EXPECT_NEAR(inside(sub).velocityY, 140.0 * 0.1 * c.lean, 1e-9);
        if (c.lean > 0) {
            EXPECT_GT(sub.y, y);
        } else if (c.lean < 0) {
            EXPECT_LT(sub.y, y);
        }
    }
}

TEST(PadSteering, AStickLeanedPartWayHoldsThatPartOfTheTopSpeed) {
    GameSession s;
    MyProjectMain& g = s.game;
    pressButton(s, buttonStart);
    pushJoystick(SDL_JOYAXISMOTION, 0, 32767 * 6 / 10); // lean 0.5 after the dead zone
    s.passes(100, 20);
    EXPECT_NEAR(inside(submarineOf(g)).velocityX, 35.0, 140.0 * 0.02);
    pushJoystick(SDL_JOYAXISMOTION, 0, 32767);
    s.passes(50, 20);
    EXPECT_NEAR(inside(submarineOf(g)).velocityX, 70.0, 140.0 * 0.02);
    pushJoystick(SDL_JOYAXISMOTION, 0, 32767 * 6 / 10); // slows back down to half
    s.passes(50, 20);
    EXPECT_NEAR(inside(submarineOf(g)).velocityX, 35.0, 140.0 * 0.02);
}

// SDL 1.2 has no hot-plug: the menu starts the joystick again every two
// seconds while no pad is open (this machine has none), and never in a run.
TEST(PadLookup, TheMenuLooksForAPadEveryTwoSecondsAndARunNever) {
    GameSession s;
    MyProjectMain& g = s.game;
    // With a pad open the menu would have no reason to look, and the counts below would mean
    // nothing.
    ASSERT_FALSE(inside(g).pad.isOpen());
    // Counted from here, because looks made while the session started are not part of the test.
    const int before = inside(g).pad.looks();
    s.passes(50, 100); // 5 s in the menu
    const int inMenu = inside(g).pad.looks() - before;
    // Five seconds hold two or three looks two seconds apart, depending on when the first one
    // falls.
    EXPECT_GE(inMenu, 2);
    EXPECT_LE(inMenu, 3);
    // The repeated restarts must leave the joystick part of SDL running.
    EXPECT_TRUE(SDL_WasInit(SDL_INIT_JOYSTICK));
    // Started from the keyboard, as a player without a pad would do it.
    s.tap(SDLK_p);
    ASSERT_EQ(g.getState(), GameState::Playing);
    const int atStart = inside(g).pad.looks();
    s.passes(50, 100);
    EXPECT_EQ(inside(g).pad.looks(), atStart);
}

TEST(PadLoss, APadGoneMidRunPausesItAndLetsGoOfEverything) {
    GameSession s;
    MyProjectMain& g = s.game;
    pressButton(s, buttonStart);
    pushJoystick(SDL_JOYHATMOTION, 0, SDL_HAT_DOWN);
    pushJoystick(SDL_JOYAXISMOTION, 0, 32767);
    s.pass();
    ASSERT_GT(inside(g).controls.steering().y, 0.0);
    InputEvent::pushUser(InputEvent::userPadLost, 0, 0);
    s.pass();
    EXPECT_EQ(g.getState(), GameState::Paused);
    EXPECT_EQ(inside(g).controls.steering().x, 0.0);
    EXPECT_EQ(inside(g).controls.steering().y, 0.0);
    // Resumed from the keyboard, the submarine is not steered by the lost pad.
    s.tap(SDLK_p);
    ASSERT_EQ(g.getState(), GameState::Playing);
    inside(submarineOf(g)).velocityY = 0.0;
    s.pass(100);
    EXPECT_EQ(inside(submarineOf(g)).velocityY, 0.0);
}

// What the page and the touch controls inject: actions by number, a steering
// vector in thousandths, a pad's stick before its dead zone.
TEST(InjectedInput, ActionsAndSteeringArriveAsTheirDevicesWould) {
    GameSession s;
    MyProjectMain& g = s.game;
    // The first number after the code is the action, the second is 1 for a press and 0 for a
    // release.
    InputEvent::pushUser(InputEvent::userAction, static_cast<int>(Action::Play), 1);
    s.pass();
    InputEvent::pushUser(InputEvent::userAction, static_cast<int>(Action::Play), 0);
    s.pass();
    ASSERT_EQ(g.getState(), GameState::Playing);
    // A steering vector is used as given, so 500 becomes 0.5. A pad stick still loses its dead
    // zone: 600 becomes (0.6 - 0.2) / 0.8 = 0.5, and 100 falls inside it and becomes 0. The zero
    // rows let go of one source before the next is tried.
    const struct {
        int code, x, y;
        double leanX, leanY;
    } cases[] = {
        {InputEvent::userSteer, 500, -1000, 0.5, -1.0},
        {InputEvent::userSteer, 0, 0, 0.0, 0.0},
        {InputEvent::userPadStick, 100, 600, 0.0, 0.5},
        {InputEvent::userPadStick, 0, 0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        InputEvent::pushUser(c.code, c.x, c.y);
        s.pass();
        EXPECT_DOUBLE_EQ(inside(g).controls.steering().x, c.leanX) << c.x;
        EXPECT_DOUBLE_EQ(inside(g).controls.steering().y, c.leanY) << c.y;
    }
    // An action held by the page steers until released.
    InputEvent::pushUser(InputEvent::userAction, static_cast<int>(Action::Down), 1);
    s.pass();
    EXPECT_EQ(inside(g).controls.steering().y, 1.0);
    InputEvent::pushUser(InputEvent::userAction, static_cast<int>(Action::Down), 0);
    s.pass();
    EXPECT_EQ(inside(g).controls.steering().y, 0.0);
    // Numbers outside the actions are ignored.
    InputEvent::pushUser(InputEvent::userAction, 99, 1);
    InputEvent::pushUser(InputEvent::userAction, -1, 1);
    s.pass();
    EXPECT_EQ(g.getState(), GameState::Playing);
}

TEST(SettingsFile, SavingOneEntryKeepsEveryOtherLine) {
    const fs::path path = freshFolder() / "settings.ini";
    writeFile(path, "fps=30\nkey.flare=g\n# a note\nfuture.thing=yes\nsound=on\n");
    std::string why;
    ASSERT_EQ(SettingsFile::update(path.string(), {{"sound", "off"}}, 0, why),
              RecordFile::Outcome::Written);
    EXPECT_EQ(readFile(path), "fps=30\nkey.flare=g\n# a note\nfuture.thing=yes\nsound=off\n");
    ASSERT_EQ(
        SettingsFile::update(path.string(), {{"key.flare", "x"}, {"pad.deadzone", "0.3"}}, 0, why),
        RecordFile::Outcome::Written);
    EXPECT_EQ(readFile(path),
              "fps=30\nkey.flare=x\n# a note\nfuture.thing=yes\nsound=off\npad.deadzone=0.3\n");
    Settings settings;
    settings.load(path.string());
    EXPECT_FALSE(settings.isOn(Setting::Sound));
}

// The file is read only within the record bound: a save never writes it
// past that bound, where it would be refused from then on.
TEST(SettingsFile, ASaveNeverGrowsTheFilePastTheBoundItIsReadWithin) {
    const fs::path path = freshFolder() / "settings.ini";
    const std::string head = "sound=on\nkey.flare=g\n";
    std::string full = head + "note=";
    full += std::string(RecordFile::maxSize - full.size() - 1, 'a') + "\n";
    ASSERT_EQ(full.size(), RecordFile::maxSize);
    writeFile(path, full);
    std::string why;
    EXPECT_EQ(SettingsFile::update(path.string(), {{"sound", "off"}}, 0, why),
              RecordFile::Outcome::Failed);
    EXPECT_NE(why.find("larger than 65536 bytes"), std::string::npos) << why;
    EXPECT_EQ(readFile(path), full);
    // Still read as it was, and a save of the same size still lands.
    testing::internal::CaptureStderr();
    Settings settings;
    settings.load(path.string());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(settings.isOn(Setting::Sound));
    EXPECT_EQ(settings.file().get("key.flare"), "g");
    EXPECT_EQ(SettingsFile::update(path.string(), {{"key.flare", "h"}}, 0, why),
              RecordFile::Outcome::Written);
    EXPECT_EQ(fs::file_size(path), RecordFile::maxSize);
}

// A settings file that is not read (a FIFO, a folder, past the bound) says
// so at start-up in one line, as the record does; a missing one says nothing.
TEST(SettingsFile, ARefusedFileIsToldInOneLineAtStartUp) {
    const struct {
        const char* name;
        const char* why; // none: no line
    } cases[] = {{"fifo", "not a regular file"},
                 {"folder", "not a regular file"},
                 {"too long", "larger than 65536 bytes"},
                 {"missing", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = freshFolder();
        const fs::path path = folder / "settings.ini";
        if (std::string(c.name) == "fifo") {
#ifdef _WIN32
            continue; // no FIFOs on Windows
#else
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
#endif
        } else if (std::string(c.name) == "folder")
            fs::create_directory(path);
        else if (std::string(c.name) == "too long")
            writeFile(path, "sound=off\n" + std::string(RecordFile::maxSize, '#') + "\n");
        testing::internal::CaptureStderr();
        {
            GameSession s(1, (folder / "highscore.log").string());
            s.pass();
            EXPECT_TRUE(inside(s.game).records.settings().isOn(Setting::Sound));
        }
        const std::string said = testing::internal::GetCapturedStderr();
        if (!c.why) {
            EXPECT_EQ(said, "");
            continue;
        }
        EXPECT_EQ(said, "Settings file " + path.string() + " not used (" + c.why +
                            "); it will not be replaced.\n");
    }
}

// The lines on a value that cannot be used show it whole, a NUL and other
// control bytes spelt out, and never name a key "-1".
TEST(SettingsFile, AnUnusableValueIsShownWhole) {
    const struct {
        std::string text;
        const char* said;
    } cases[] = {
        {std::string("sound=off\0junk\n", 15),
         "Setting sound=off\\x00junk not understood; sound stays on\n"},
        {"fullscreen=on\x7f\n", "Setting fullscreen=on\\x7F not understood; the game opens in a "
                                "window\n"},
        {"key.flare=h\nkey.help=escape\n",
         "Setting key.help=escape not usable; help stays on H\n"
         "Key settings do not fit together; the default keys apply\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        Settings settings;
        InputMap map;
        testing::internal::CaptureStderr();
        settings.parse(c.text);
        map.load(settings.file());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
    }
}

TEST(SettingsFile, TheLastLineOfAKeyWinsAndSettingLeavesOnlyOne) {
    // The first line ends in a carriage return as well, as files from Windows do.
    SettingsFile file = SettingsFile::parse("a=1\r\nb=2\na=3\n");
    EXPECT_EQ(file.get("a"), "3");
    EXPECT_EQ(file.get("b"), "2");
    EXPECT_FALSE(file.get("c"));
    file.set("a", "4");
    // The new value takes the place of the key's first line, and the later duplicate is gone.
    EXPECT_EQ(file.text(), "a=4\nb=2\n");
}

TEST(SettingsFile, UnreadableEntriesFallBackToTheDefaultsWithOneLineEach) {
    const struct {
        const char* text;
        int flareKey;
        double deadZone;
        int lines; // on stderr
    } cases[] = {
        {"key.flare=g\npad.deadzone=0.5\n", SDLK_g, 0.5, 0},
        {"key.flare=no such key\n", SDLK_f, 0.2, 1},
        {"key.flare=escape\n", SDLK_f, 0.2, 1}, // reserved
        {"key.flare=p\n", SDLK_f, 0.2, 1},      // play's key
        {"pad.deadzone=lots\n", SDLK_f, 0.2, 1},
        {"pad.deadzone=0.95\n", SDLK_f, 0.2, 1},
        {"pad.deadzone=\n", SDLK_f, 0.2, 1},
        {"key.flare=p\nkey.play=f\n", SDLK_p, 0.2, 0}, // a swap loads whole
        {"", SDLK_f, 0.2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Settings settings;
        InputMap map;
        Controls controls(map);
        testing::internal::CaptureStderr();
        settings.parse(c.text);
        map.load(settings.file());
        controls.setDeadZone(settings.number(Setting::PadDeadZone));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(map.keyOf(Action::Flare), c.flareKey);
        EXPECT_DOUBLE_EQ(controls.deadZone(), c.deadZone);
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), c.lines) << errors;
        // Every action still has a key of its own.
        for (int a = 0; a < actionCount; ++a)
            EXPECT_EQ(map.actionOfKey(map.keyOf(static_cast<Action>(a))), static_cast<Action>(a));
    }
}

// The keys panel from the menu: Down to Flare, Return, the new key.
class KeysPanel : public ::testing::Test {
  protected:
    // Must stay above record, which is built from it: members are initialised in the order they
    // are declared.
    fs::path folder = freshFolder();
    std::string record = (folder / "highscore.log").string();

    static void openAndChoose(GameSession& s, Action action) {
        s.tap(SDLK_k);
        ASSERT_EQ(s.game.getState(), GameState::Keys);
        for (int i = 0;
             i < actionCount &&
             KeysDialogBox::actionAt(inside(s.game).scene.keysDialog()->selectedRow()) != action;
             ++i)
            s.tap(SDLK_DOWN);
        ASSERT_EQ(KeysDialogBox::actionAt(inside(s.game).scene.keysDialog()->selectedRow()),
                  action);
        s.tap(SDLK_RETURN);
        ASSERT_TRUE(inside(s.game).scene.keysDialog()->isCapturing());
    }
    static void openAndChooseFlare(GameSession& s) { openAndChoose(s, Action::Flare); }
};

TEST_F(KeysPanel, AReboundKeyWorksAfterARestartAndTheOldOneNoLonger) {
    {
        GameSession s(1, record);
        writeFile(folder / "settings.ini", "sound=off\nfps=30\n");
        openAndChooseFlare(s);
        s.tap(SDLK_g);
        EXPECT_FALSE(inside(s.game).scene.keysDialog()->isCapturing());
        EXPECT_EQ(inside(s.game).scene.keysDialog()->said(), "Flare is now G");
        s.tap(SDLK_ESCAPE);
        EXPECT_EQ(s.game.getState(), GameState::Menu);
        EXPECT_EQ(s.game.getExitCode(), -1); // Escape on the panel only goes back
    }
    const std::string saved = readFile(folder / "settings.ini");
    EXPECT_NE(saved.find("sound=off\nfps=30\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("key.flare=g\n"), std::string::npos) << saved;

    GameSession s(1, record);
    MyProjectMain& g = s.game;
    EXPECT_EQ(g.keyLabel(Action::Flare), "G");
    s.tap(SDLK_p);
    ASSERT_EQ(g.getState(), GameState::Playing);
    s.tap(SDLK_f);
    EXPECT_FALSE(submarineOf(g).flare()->visible);
    s.tap(SDLK_g);
    EXPECT_TRUE(submarineOf(g).flare()->visible);
}

// Two games sharing the folder: each rebinding saves its own line only, so
// the other game's bindings on file stay.
TEST_F(KeysPanel, ARebindingKeepsTheBindingsAnotherGameSaved) {
    GameSession s(1, record);
    writeFile(folder / "settings.ini", "sound=off\n");
    openAndChoose(s, Action::Flare);
    s.tap(SDLK_g);
    EXPECT_EQ(readFile(folder / "settings.ini"), "sound=off\nkey.flare=g\n");
    // Meanwhile the other game bound Help to J and turned the sound on.
    writeFile(folder / "settings.ini", "sound=on\nkey.flare=g\nkey.help=j\n");
    s.tap(SDLK_ESCAPE);
    openAndChoose(s, Action::Restart);
    s.tap(SDLK_t);
    EXPECT_EQ(readFile(folder / "settings.ini"),
              "sound=on\nkey.flare=g\nkey.help=j\nkey.restart=t\n");
}

TEST_F(KeysPanel, AKeyInUseIsRefusedWithAWordAndEscapeCancels) {
    GameSession s(1, record);
    openAndChooseFlare(s);
    s.tap(SDLK_p);
    KeysDialogBox& panel = *inside(s.game).scene.keysDialog();
    EXPECT_EQ(panel.said(), "Refused: P is taken by Play and pause");
    EXPECT_TRUE(panel.isCapturing());
    EXPECT_EQ(inside(s.game).inputMap.keyOf(Action::Flare), SDLK_f);
    EXPECT_EQ(inside(s.game).inputMap.keyOf(Action::Play), SDLK_p);
    s.tap(SDLK_ESCAPE);
    EXPECT_FALSE(panel.isCapturing());
    EXPECT_EQ(s.game.getState(), GameState::Keys);
    EXPECT_EQ(inside(s.game).inputMap.keyOf(Action::Flare), SDLK_f);
    EXPECT_EQ(s.game.getExitCode(), -1);
    EXPECT_FALSE(fs::exists(folder / "settings.ini"));
}

TEST_F(KeysPanel, PanelsAndHelpFollowTheBindings) {
    GameSession s(1, record);
    MyProjectMain& g = s.game;
    ASSERT_EQ(inside(g).inputMap.rebind(Action::Play, SDLK_SPACE), InputMap::Rebind::Done);
    ASSERT_EQ(inside(g).inputMap.rebind(Action::Up, SDLK_w), InputMap::Rebind::Done);
    EXPECT_EQ(g.keyLabel(Action::Play), "Space");
    EXPECT_EQ(g.keyLabel(Action::Up), "W");
    // The menu's hint is drawn with the new key.
    auto drawn = [&](DisplayableObject* panel) {
        std::memset(g.getScreen()->pixels, 0, g.getScreen()->pitch * g.getScreen()->h);
        panel->draw();
        return harness::checksum(g.getScreen());
    };
    const auto withSpace = drawn(inside(g).scene.mainDialog());
    const auto helpWithW = drawn(inside(g).scene.helpDialog());
    inside(g).inputMap.rebind(Action::Play, SDLK_p);
    inside(g).inputMap.rebind(Action::Up, SDLK_UP);
    EXPECT_NE(drawn(inside(g).scene.mainDialog()), withSpace);
    EXPECT_NE(drawn(inside(g).scene.helpDialog()), helpWithW);
}

// The settings file names keys as SDL 1.2 does, and reads back every name
// it writes.
TEST(KeyNames, EveryNamedKeyReadsBackAndUnnamedOnesCannotBeBound) {
    const struct {
        int key;
        const char* name;
    } cases[] = {{SDLK_g, "g"},
                 {SDLK_7, "7"},
                 {SDLK_UP, "up"},
                 {SDLK_SPACE, "space"},
                 {SDLK_LSHIFT, "left shift"},
                 {SDLK_F5, "f5"},
                 {SDLK_SLASH, "/"},
                 {SDLK_RETURN, "return"}};
    for (const auto& c : cases) {
        EXPECT_EQ(KeyLabel::name(c.key), c.name);
        EXPECT_EQ(KeyLabel::parse(c.name), c.key) << c.name;
    }
    // Tries each key number below SDLK_LAST and skips those without a name. Two keys sharing a
    // name would fail here, since parse can return only one of them.
    for (int key = SDLK_FIRST; key < SDLK_LAST; ++key) {
        if (!KeyLabel::name(key).empty()) {
            EXPECT_EQ(KeyLabel::parse(KeyLabel::name(key)), key) << key;
        }
    }
    // Names are matched by case: g is the name in the file, G only the label shown to players. No
    // match gives -1.
    EXPECT_EQ(KeyLabel::parse("G"), -1);
    EXPECT_EQ(KeyLabel::parse(""), -1);
    InputMap map;
    // A key without a name could not be written to the settings file, so it is refused.
    EXPECT_EQ(map.rebind(Action::Flare, SDLK_WORLD_5), InputMap::Rebind::Unnamed);
    EXPECT_EQ(map.rebind(Action::Flare, SDLK_ESCAPE), InputMap::Rebind::Reserved);
    // Quit cannot be moved, whichever key is offered.
    EXPECT_EQ(map.rebind(Action::Quit, SDLK_q), InputMap::Rebind::Fixed);
    // None of the refusals may have changed the binding.
    EXPECT_EQ(map.keyOf(Action::Flare), SDLK_f);
}
