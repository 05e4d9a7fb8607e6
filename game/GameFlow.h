#pragma once
#include <functional>

#include "Action.h"
#include "GameState.h"
#include "RunEnding.h"
#include "SettingsDialogBox.h"
#include "SettingsTable.h"

#include <array>
#include <vector>

class BaseEngine;
class GameClock;
class GameSound;
class InputMap;
class RecordKeeper;
class RunRecorder;
class RunRules;
class Scene;

// The game's states and what an action does in each: the menu, a run and
// its pause and end, the help and the keys panel.
class GameFlow {
  public:
    // What the flow asks of the engine that runs it.
    struct Host {
        // The tick count of this pass.
        std::function<int()> now;
        // This pass drawn; whole repaints the background too.
        std::function<void(bool whole)> redraw;
        std::function<void()> quit;
        // The engine's list made again for the state.
        std::function<void()> relist;
    };

    // What the additions hear of the runs: one begins, ends (before the
    // game-over state is entered, so its list can follow), is left from the
    // pause, or releases a flare. Any may be empty.
    struct RunWatch {
        std::function<void()> begun;
        std::function<void(RunEnding)> ended;
        // How: Restart or Menu; before the run is reset, so it can be kept.
        std::function<void(Action how)> left;
        std::function<void()> flare;
    };

    GameFlow(BaseEngine& engine, Host host, Scene& scene, RunRules& rules, GameClock& clock,
             RecordKeeper& records, GameSound& sound, InputMap& inputMap);

    GameState state() const { return current; }
    void setState(GameState newState);
    // Pauses a run under way as the P key does; nothing in other states.
    void pauseRun();
    // A run's end, however it came (the game-over panel says how).
    void endRun(RunEnding ending);

    void watchRuns(RunWatch watch) { runWatch = std::move(watch); }
    // The pause panel's restart and menu (an addition; off, the pause
    // answers only its resume).
    void offerPauseExits(bool on) { pauseExits = on; }
    // The records panel from the menu and the help page (an addition).
    void offerRecords(bool on) { recordsOffered = on; }
    bool offersPauseExits() const { return pauseExits; }

    // A key pressed: an action by the bindings, or a key for the keys panel.
    void onKey(int key);
    // A pad's button pressed: a new binding while the keys panel waits for
    // one (true: taken), else nothing here (false).
    bool onPadButton(int button);
    // An action, whatever device asked for it: the state's handler, by its
    // row in StateTable.
    void onAction(Action action);

    // Where the actions that shape a run are noted (none: nowhere).
    void recordInto(RunRecorder* tape) { recorder = tape; }
    // Asked first for every action but quit, sound and fullscreen (a daily
    // dive takes R and M after its end); true when it took the action.
    void interceptWith(std::function<bool(Action, GameState)> hook) { intercept = std::move(hook); }
    // A run begun on the scene as it stands (a daily dive's, set up afresh).
    void beginRunAfresh() { beginRun(); }

    // What an action does in each state.
    void onMenuAction(Action action);
    void onPlayingAction(Action action);
    void onGameOverAction(Action action);
    void onPausedAction(Action action);
    void onHelpAction(Action action);
    void onKeysAction(Action action);
    void onRecordsAction(Action action);
    // Asked to fill the records panel each time it opens.
    void beforeRecords(std::function<void()> fill) { fillRecords = std::move(fill); }
    void onSettingsAction(Action action);

    // The settings the panel lists (the table's rows with a title), in order.
    static std::vector<Setting> panelSettings();
    // The additions' marks and lines as the settings now say (none in
    // Classic): the menu's settings line, the bar's speaker mark.
    void showAdditions();
    // The page on a touch device: the panels speak of taps (not in Classic).
    void useTouchWords(bool on) {
        touchWords = on;
        showAdditions();
    }
    bool classic() const;

  private:
    void openKeysPanel();
    void onKeysPanelKey(int key);
    void toggleSound();
    void openSettingsPanel();
    // The selected setting one step along (-1 back, 1 on); wraps when asked.
    void changeSetting(int by, bool wrap);
    void onSettingsPanelKey(int key);
    std::array<int, actionCount> padButtons() const;
    std::vector<SettingsDialogBox::Line> settingsLines() const;
    void refreshSettingsPanel();
    void toggleFullscreen();

    void beginRun();
    void restart();
    void backToMenu();
    // What ending a run by R or M shares: fresh run values, no flare, no
    // items or torpedo, the clock running.
    void clearRun();
    void resetRunValues();
    // The submarine and the sea floor where a run begins.
    void placeRunStart();
    void releaseFlare();
    void pause();

    BaseEngine& engine;
    Host host;
    Scene& scene;
    RunRules& rules;
    GameClock& clock;
    RecordKeeper& records;
    GameSound& sound;
    InputMap& inputMap;
    GameState current = GameState::Menu;
    RunWatch runWatch;
    bool pauseExits = false;
    bool recordsOffered = true;
    // Where the keys panel goes back to.
    GameState keysReturn = GameState::Menu;
    RunRecorder* recorder = nullptr;
    std::function<bool(Action, GameState)> intercept;
    std::function<void()> fillRecords;
    // Where the records panel goes back to.
    GameState recordsReturn = GameState::Menu;
    void openRecords();
    // Where the settings panel goes back to.
    GameState settingsReturn = GameState::Menu;
    bool touchWords = false;
};
