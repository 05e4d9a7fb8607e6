// The desktop pad's default buttons by layout and name, and a pad's lines
// in settings.ini on top of them.
#include <gtest/gtest.h>

#include "Controls.h"
#include "InputMap.h"
#include "PadLayout.h"
#include "SettingsFile.h"

namespace {

using Kind = PadLayout::Kind;

// The flag passed beside the name can change the result for the same pad: a DualSense name gives
// PlayStation with false but Controller with true, while an Xbox 360 name gives Xpad either way.
// An empty name falls back to Xpad.
TEST(PadLayout, ThePadsNameAndSdlsOrderChooseTheLayout) {
    const struct {
        const char* name;
        bool sdl2;
        Kind kind;
    } cases[] = {
        {"Microsoft X-Box 360 pad", false, Kind::Xpad},
        {"Sony Interactive Entertainment DualSense Wireless Controller", false, Kind::PlayStation},
        {"Sony PLAYSTATION(R)3 Controller", false, Kind::PlayStation},
        {"Wireless Controller", false, Kind::PlayStation},
        {"", false, Kind::Xpad},
        {"PS5 Controller", true, Kind::Controller},
        {"Xbox 360 Controller", true, Kind::Xpad},
        {"DualSense Wireless Controller", true, Kind::Controller},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PadLayout::of(c.name, c.sdl2), c.kind) << c.name;
}

TEST(PadLayout, EachLayoutsButtonsForTheCommonActions) {
    const struct {
        Kind kind;
        Action action;
        // The expected button number, or -1 where the layout leaves the action without one, as Up
        // on Xpad.
        int button;
    } cases[] = {
        {Kind::Xpad, Action::Play, 7},         {Kind::Xpad, Action::Menu, 6},
        {Kind::Xpad, Action::Flare, 0},        {Kind::Xpad, Action::Up, -1},
        {Kind::PlayStation, Action::Play, 9},  {Kind::PlayStation, Action::Menu, 8},
        {Kind::PlayStation, Action::Help, 2},  {Kind::Controller, Action::Play, 6},
        {Kind::Controller, Action::Menu, 4},   {Kind::Controller, Action::Up, 11},
        {Kind::Controller, Action::Down, 12},  {Kind::Controller, Action::Left, 13},
        {Kind::Controller, Action::Right, 14}, {Kind::Controller, Action::Settings, 9},
    };
    // The layout's buttons are indexed by the action's numeric value, so the order of the Action
    // enum decides which entry is read.
    for (const auto& c : cases)
        EXPECT_EQ(PadLayout::buttons(c.kind)[static_cast<int>(c.action)], c.button)
            << PadLayout::nameOf(c.kind) << " " << static_cast<int>(c.action);
    // No button twice in a layout.
    for (Kind kind : {Kind::Xpad, Kind::PlayStation, Kind::Controller}) {
        const auto b = PadLayout::buttons(kind);
        // Each pair of actions is compared once. Entries below zero pass, since several actions
        // may have no button; only a real button shared by two actions fails.
        for (int i = 0; i < actionCount; ++i)
            for (int j = 0; j < i; ++j)
                EXPECT_TRUE(b[i] < 0 || b[i] != b[j]) << PadLayout::nameOf(kind);
    }
}

TEST(PadLayout, TheSdl2LayoutsButtonsPressTheirActions) {
    InputMap map;
    // Empty settings add no lines, so the layout's defaults alone are tested.
    map.loadPad(PadLayout::buttons(Kind::Controller), SettingsFile());
    Controls controls(map);
    // Returns what the press alone triggered. The release is sent too, so that no button is still
    // held when the next one is pressed.
    auto press = [&](int button) {
        InputEvent e;
        e.kind = InputEvent::Kind::PadButtonDown;
        e.code = button;
        auto pressed = controls.handle(e);
        e.kind = InputEvent::Kind::PadButtonUp;
        controls.handle(e);
        return pressed;
    };
    // These numbers tell the layouts apart: on Xpad, 6 is Menu and 7 is Play, while here 6 plays
    // and 7 does nothing.
    EXPECT_EQ(press(6), std::vector<Action>{Action::Play}); // DualSense options
    EXPECT_EQ(press(11), std::vector<Action>{Action::Up});  // d-pad up
    EXPECT_EQ(press(7), std::vector<Action>{});             // a stick's click: nothing
}

TEST(PadLayout, LinesInTheSettingsMoveButtonsAndBadOnesKeepTheDefault) {
    const struct {
        const char* text;
        Action action;
        // The button expected after loading over the Xpad defaults, where flare is on 0: an
        // unusable value such as x or 99 therefore gives 0 again, not -1.
        int button;
    } cases[] = {
        {"pad.flare=5\n", Action::Flare, 5},
        // Taken from help, which then has none.
        {"pad.flare=3\n", Action::Help, -1},
        {"pad.flare=3\n", Action::Flare, 3},
        // A swap: both lines load.
        {"pad.flare=3\npad.help=0\n", Action::Help, 0},
        {"pad.flare=x\n", Action::Flare, 0},
        {"pad.flare=99\n", Action::Flare, 0},
        {"pad.quit=1\n", Action::Quit, -1},
    };
    for (const auto& c : cases) {
        // A new map for each row, so a button moved by one text cannot affect the next.
        InputMap map;
        map.loadPad(PadLayout::buttons(Kind::Xpad), SettingsFile::parse(c.text));
        EXPECT_EQ(map.padButtonOf(c.action), c.button) << c.text;
    }
}

} // namespace
