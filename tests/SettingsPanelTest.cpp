// The settings panel in the whole game: opened from the menu, every line
// changed by keys, by a pad (pushed joystick events) and by touch (the
// page's pushed actions), each change applied and kept in settings.ini, and
// all of it read back by the next start; in Classic the menu's line and the
// speaker mark are gone, the panel's key still opens it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "CrashedDialogBox.h"
#include "Flare.h"
#include "GameHarness.h"
#include "HelpDialogBox.h"
#include "InputEvent.h"
#include "KeysDialogBox.h"
#include "MainDialogBox.h"
#include "PausedDialogBox.h"
#include "Scene.h"
#include "Settings.h"
#include "SettingsDialogBox.h"
#include "StatusBar.h"
#include "Submarine.h"

namespace {

namespace fs = std::filesystem;

// The additions on for one test, whatever the test command's
// FATHOMDRIFT_CLASSIC says; put back after it.
struct AdditionsOn {
    std::string before;
    bool had = false;
    AdditionsOn() {
        if (const char* v = std::getenv("FATHOMDRIFT_CLASSIC")) {
            had = true;
            before = v;
        }
        setenv("FATHOMDRIFT_CLASSIC", "0", 1);
    }
    ~AdditionsOn() {
        if (had)
            setenv("FATHOMDRIFT_CLASSIC", before.c_str(), 1);
        else
            unsetenv("FATHOMDRIFT_CLASSIC");
    }
};

// A file's whole text, closed again at once (Windows removes no open file).
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A game whose settings are its own, removed after the test.
struct OwnFolder {
    std::string folder;
    explicit OwnFolder(const char* name) : folder(harness::tempPath(name)) {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    ~OwnFolder() { fs::remove_all(folder); }
    std::string record() const { return folder + "/highscore.log"; }
};

void pushJoystick(Uint8 type, int index, int value) {
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = type;
    if (type == SDL_JOYHATMOTION) {
        e.jhat.type = type;
        e.jhat.hat = static_cast<Uint8>(index);
        e.jhat.value = static_cast<Uint8>(value);
    } else {
        e.jbutton.type = type;
        e.jbutton.button = static_cast<Uint8>(index);
        e.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
}

// One device's way of asking for an action, press and release in passes.
struct Device {
    const char* name;
    std::function<void(GameSession&, Action)> press;
};

int keyFor(Action action) {
    switch (action) {
    case Action::Up:
        return SDLK_UP;
    case Action::Down:
        return SDLK_DOWN;
    case Action::Left:
        return SDLK_LEFT;
    case Action::Right:
        return SDLK_RIGHT;
    case Action::Flare:
        return SDLK_RETURN; // Return changes the line on the panel
    default:
        return SDLK_o;
    }
}

const Device devices[] = {
    {"keys", [](GameSession& s, Action a) { s.tap(keyFor(a)); }},
    {"pad",
     [](GameSession& s, Action a) {
         // The d-pad as a hat; A (0) changes, LB (4) opens and closes.
         const int hat = a == Action::Up      ? SDL_HAT_UP
                         : a == Action::Down  ? SDL_HAT_DOWN
                         : a == Action::Left  ? SDL_HAT_LEFT
                         : a == Action::Right ? SDL_HAT_RIGHT
                                              : -1;
         if (hat >= 0) {
             pushJoystick(SDL_JOYHATMOTION, 0, hat);
             s.pass();
             pushJoystick(SDL_JOYHATMOTION, 0, SDL_HAT_CENTERED);
             s.pass();
             return;
         }
         const int button = a == Action::Flare ? 0 : 4;
         pushJoystick(SDL_JOYBUTTONDOWN, button, 0);
         s.pass();
         pushJoystick(SDL_JOYBUTTONUP, button, 0);
         s.pass();
     }},
    {"touch",
     [](GameSession& s, Action a) {
         InputEvent::pushUser(InputEvent::userAction, static_cast<int>(a), 1);
         s.pass();
         InputEvent::pushUser(InputEvent::userAction, static_cast<int>(a), 0);
         s.pass();
     }},
};

int lineOf(Setting setting) {
    const auto listed = GameFlow::panelSettings();
    return static_cast<int>(std::find(listed.begin(), listed.end(), setting) - listed.begin());
}

void select(GameSession& s, const Device& d, Setting setting) {
    SettingsDialogBox& panel = *inside(s.game).scene.settingsDialog();
    const int target = lineOf(setting);
    for (int i = 0; i < 40 && panel.selectedLine() != target; ++i)
        d.press(s, Action::Down);
    ASSERT_EQ(panel.selectedLine(), target);
}

std::string valueShown(GameSession& s, Setting setting) {
    return inside(s.game).scene.settingsDialog()->shown().at(lineOf(setting)).value;
}

TEST(SettingsPanel, ListsEveryTitledSettingAndNoOther) {
    AdditionsOn additions;
    const auto listed = GameFlow::panelSettings();
    for (Setting s : {Setting::MusicVolume, Setting::EffectsVolume, Setting::Sound,
                      Setting::Fullscreen, Setting::Fps, Setting::Classic})
        EXPECT_NE(std::find(listed.begin(), listed.end(), s), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), Setting::PadDeadZone), listed.end());
}

TEST(SettingsPanel, EachDeviceChangesEachSettingAndTheNextStartKeepsIt) {
    AdditionsOn additions;
    for (const Device& d : devices) {
        SCOPED_TRACE(d.name);
        const std::string folder = harness::tempPath(std::string("panel-") + d.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        const std::string log = folder + "/highscore.log";
        {
            GameSession s{3, log};
            MainDialogBox& menu = *inside(s.game).scene.mainDialog();
            StatusBar& bar = *inside(s.game).scene.statusBar();
            EXPECT_TRUE(menu.offersSettings());
            d.press(s, Action::Settings);
            ASSERT_EQ(inside(s.game).flow.state(), GameState::Settings);

            select(s, d, Setting::MusicVolume);
            d.press(s, Action::Left);
            d.press(s, Action::Left);
            EXPECT_EQ(valueShown(s, Setting::MusicVolume), "80");
            EXPECT_DOUBLE_EQ(s.sounds->music, GameSound::gainOf(80));

            select(s, d, Setting::EffectsVolume);
            d.press(s, Action::Right); // at the top already
            d.press(s, Action::Left);
            EXPECT_EQ(valueShown(s, Setting::EffectsVolume), "90");
            EXPECT_DOUBLE_EQ(s.sounds->effects, GameSound::gainOf(90));

            select(s, d, Setting::Sound);
            EXPECT_FALSE(bar.marksSoundOff());
            d.press(s, Action::Flare);
            EXPECT_TRUE(s.sounds->muted);
            EXPECT_EQ(valueShown(s, Setting::Sound), "Off");
            EXPECT_TRUE(bar.marksSoundOff());

            select(s, d, Setting::Fps);
            d.press(s, Action::Right);
            EXPECT_EQ(s.game.getPacer().rate(), 75);
            EXPECT_EQ(valueShown(s, Setting::Fps), "75 a second");

            select(s, d, Setting::Classic);
            d.press(s, Action::Flare);
            EXPECT_EQ(valueShown(s, Setting::Classic), "On");
            // Classic: no speaker mark, and the menu without its line.
            EXPECT_FALSE(bar.marksSoundOff());
            EXPECT_FALSE(menu.offersSettings());

            d.press(s, Action::Settings);
            EXPECT_EQ(inside(s.game).flow.state(), GameState::Menu);
            // The panel's key still opens it in Classic, so it can be left.
            d.press(s, Action::Settings);
            EXPECT_EQ(inside(s.game).flow.state(), GameState::Settings);
            d.press(s, Action::Settings);
        }
        const std::string text = readAll(folder + "/settings.ini");
        for (const char* line : {"music.volume=80\n", "effects.volume=90\n", "sound=off\n",
                                 "fps=75\n", "classic=on\n"})
            EXPECT_NE(text.find(line), std::string::npos) << line << " in " << text;

        {
            GameSession again{3, log};
            EXPECT_TRUE(again.sounds->muted);
            EXPECT_DOUBLE_EQ(again.sounds->music, GameSound::gainOf(80));
            EXPECT_DOUBLE_EQ(again.sounds->effects, GameSound::gainOf(90));
            EXPECT_FALSE(inside(again.game).scene.mainDialog()->offersSettings());
            EXPECT_FALSE(inside(again.game).scene.statusBar()->marksSoundOff());
            Settings& kept = inside(again.game).records.settings();
            EXPECT_EQ(kept.whole(Setting::Fps), 75);
            EXPECT_TRUE(kept.isOn(Setting::Classic));
        }
        // After the session and the reading: Windows removes no open file.
        fs::remove_all(folder);
    }
}

TEST(SettingsPanel, SwitchesWrapAndLevelsStopAtTheirEnds) {
    AdditionsOn additions;
    OwnFolder own("panel-ends");
    GameSession s{3, own.record()};
    s.tap(SDLK_o);
    const Device& keys = devices[0];
    select(s, keys, Setting::MusicVolume);
    for (int i = 0; i < 12; ++i)
        keys.press(s, Action::Left);
    EXPECT_EQ(valueShown(s, Setting::MusicVolume), "0");
    EXPECT_EQ(s.sounds->music, 0.0);
    // Return steps up and wraps from the top to silence.
    for (int i = 0; i < 10; ++i)
        keys.press(s, Action::Flare);
    EXPECT_EQ(valueShown(s, Setting::MusicVolume), "100");
    keys.press(s, Action::Flare);
    EXPECT_EQ(valueShown(s, Setting::MusicVolume), "0");
    // Escape goes back to the menu without quitting.
    s.tap(SDLK_ESCAPE);
    EXPECT_EQ(inside(s.game).flow.state(), GameState::Menu);
    EXPECT_TRUE(s.pass());
}

} // namespace

namespace {

TEST(PadRebinding, TheKeysPanelTakesAPadButtonAndTheNextStartKeepsIt) {
    AdditionsOn additions;
    const std::string folder = harness::tempPath("pad-rebind");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string log = folder + "/highscore.log";
    auto press = [](GameSession& s, int button) {
        pushJoystick(SDL_JOYBUTTONDOWN, button, 0);
        s.pass();
        pushJoystick(SDL_JOYBUTTONUP, button, 0);
        s.pass();
    };
    {
        GameSession s{3, log};
        s.tap(SDLK_k);
        ASSERT_EQ(inside(s.game).flow.state(), GameState::Keys);
        KeysDialogBox& panel = *inside(s.game).scene.keysDialog();
        while (panel.selectedAction() != Action::Flare)
            s.tap(SDLK_DOWN);
        press(s, 0); // A asks for the new binding, as Return does
        ASSERT_TRUE(panel.isCapturing());
        press(s, 3); // Y: help's
        EXPECT_EQ(panel.said(), "Refused: pad button 3 is taken by Help");
        press(s, 5); // RB: free
        EXPECT_FALSE(panel.isCapturing());
        EXPECT_EQ(panel.said(), "Flare is now pad button 5");
        EXPECT_EQ(inside(s.game).inputMap.padButtonOf(Action::Flare), 5);
        EXPECT_EQ(panel.shownPadButton(Action::Flare), 5);
        EXPECT_EQ(panel.shownPadButton(Action::Help), 3);
    }
    const std::string text = readAll(folder + "/settings.ini");
    EXPECT_NE(text.find("pad.flare=5\n"), std::string::npos) << text;
    {
        GameSession again{3, log};
        EXPECT_EQ(inside(again.game).inputMap.padButtonOf(Action::Flare), 5);
        // The new button releases a flare in a run.
        again.tap(SDLK_p);
        ASSERT_EQ(inside(again.game).flow.state(), GameState::Playing);
        again.passes(30);
        press(again, 5);
        EXPECT_TRUE(inside(again.game).scene.submarine()->flare()->visible);
    }
    fs::remove_all(folder);
}

} // namespace

namespace {

// Pixels of the bar's text colour in the speaker mark's box.
int markPixels(MyProjectMain& game) {
    int count = 0;
    for (int y = 8; y < 34; ++y)
        for (int x = 1100 - 252; x < 1100 - 220; ++x)
            if ((harness::pixel(game.getScreen(), x, y) & 0xFFFFFF) == 0xEEEEEEu)
                ++count;
    return count;
}

TEST(SoundMark, TheBarShowsACrossedSpeakerWhileTheSoundIsOffButNotInClassic) {
    AdditionsOn additions;
    OwnFolder own("sound-mark");
    GameSession s{3, own.record()};
    s.passes(2);
    EXPECT_EQ(markPixels(s.game), 0);
    s.tap(SDLK_s);
    s.passes(2);
    EXPECT_GT(markPixels(s.game), 40);
    s.tap(SDLK_p); // in a run too, drawn only where it changed
    s.passes(5);
    EXPECT_GT(markPixels(s.game), 40);
    s.tap(SDLK_s);
    s.passes(2);
    EXPECT_EQ(markPixels(s.game), 0);
    s.tap(SDLK_s);
    inside(s.game).records.settings().setOn(Setting::Classic, true);
    inside(s.game).flow.showAdditions();
    s.tap(SDLK_p); // the pause: a whole redraw
    s.passes(2);
    EXPECT_EQ(markPixels(s.game), 0);
}

TEST(TouchWords, ThePanelsSpeakOfTapsOnATouchDeviceButNotInClassic) {
    AdditionsOn additions;
    OwnFolder own("touch-words");
    GameSession s{3, own.record()};
    Scene& scene = inside(s.game).scene;
    auto menuChecksum = [&] {
        // To the help page and back: the menu drawn whole.
        s.tap(SDLK_h);
        s.tap(SDLK_h);
        s.pass();
        return harness::checksum(s.game.getScreen());
    };
    const auto keysLook = menuChecksum();
    s.game.useTouchWords(true);
    EXPECT_TRUE(scene.mainDialog()->speaksTouch());
    EXPECT_TRUE(scene.pausedDialog()->speaksTouch());
    EXPECT_TRUE(scene.crashedDialog()->speaksTouch());
    EXPECT_TRUE(scene.helpDialog()->speaksTouch());
    EXPECT_NE(menuChecksum(), keysLook);
    inside(s.game).records.settings().setOn(Setting::Classic, true);
    inside(s.game).flow.showAdditions();
    EXPECT_FALSE(scene.mainDialog()->speaksTouch());
    EXPECT_FALSE(s.game.speaksTouch());
}

} // namespace
