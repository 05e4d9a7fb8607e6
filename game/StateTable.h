#pragma once
#include <cstddef>
#include <span>

#include "Action.h"
#include "GameState.h"

class GameFlow;

// What the scene lists after the layers, the items and the bar, before the
// state's panel.
enum class Listed { Nothing, Submarine, SubmarineAndFlare };
// The panel on top.
enum class Panel { None, Main, Crashed, Paused, Help, Keys, Records, Settings };
// What the additions (none in Classic) add after the state's panel.
enum class Extras {
    None,
    RunAids,    // the torpedo's edge warning, "+1" at each point, the prompts
    RunEnd,     // the burst before the panel, then its cause and record lines
    PauseExits, // the pause panel's restart and menu
    HelpTips,   // what the prompts teach, under the help page
};
// How the sound changes on entering a state.
enum class SoundBed {
    Menu,     // the run's sounds stop, a blip, the menu's bed
    Blip,     // a blip over whatever plays
    Run,      // the run's bed, or the run's sounds resumed after a pause
    Paused,   // the run's sounds paused, the pause's blip
    GameOver, // the run's sounds stop, the phrase follows
};

// One row a state: its name (the page's), what it lists, whether the world
// scrolls and the submarine steers, its sound, whether entering it keeps
// the record, what the additions add, and what an action does in it. A new state or panel is its
// enumerator in GameState and its row here, in the same order (checked at compile time), plus its
// handler.
struct StateRow {
    GameState state;
    const char* name;
    Listed listed;
    Panel panel;
    bool scrolls;
    bool steers;
    SoundBed sound;
    // Entering it keeps the run's record if beaten (a pause, the end).
    bool keepsRecord;
    Extras extras;
    void (GameFlow::*onAction)(Action action);
};

class StateTable {
  public:
    static const StateRow& row(GameState state);
    static std::span<const StateRow> rows();
};
