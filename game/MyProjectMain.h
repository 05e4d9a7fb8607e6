#pragma once
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "AdditionSettings.h"
#include "BaseEngine.h"
#include "Controls.h"
#include "DataFolder.h"
#include "FirstMinute.h"
#include "GameClock.h"
#include "GameConfig.h"
#include "GameFlow.h"
#include "GameSound.h"
#include "GameState.h"
#include "GhostSubmarine.h"
#include "IBoardClient.h"
#include "IGameContext.h"
#include "ISoundPlayer.h"
#include "InputMap.h"
#include "PadDevice.h"
#include "RecordKeeper.h"
#include "RunFile.h"
#include "RunModel.h"
#include "RunPlayback.h"
#include "RunRecorder.h"
#include "RunRules.h"
#include "Scene.h"
#include "SceneSlot.h"

// The game's root: it owns the scene, the clock, the run's rules, the
// state flow, the records, the sound and the controls, wires them together
// and hands each pass of the engine to them.
class MyProjectMain : public BaseEngine, public IGameContext {
  public:
    MyProjectMain();
    ~MyProjectMain() override;

    // Engine slots.
    int gameTime() override;
    void onKeyPressed(int key) override;
    int setUpGame() override;
    int createObjects() override;
    void prepareBackground() override;
    void gameStep() override;
    void cleanUp() override;
    void onFocusChanged(bool gained, int what) override;
    void onInput(const InputEvent& input) override;

    // What the objects ask of the game.
    DisplayableObject* getSceneObject(SceneSlot slot) override;
    bool isRunUnderWay() const override;
    void rebuildObjectList() override;
    int measureTextWidth(const char* text, int pointSize) override;
    std::string keyLabel(Action action) override;

    // What the page, main and the tools read.
    GameState getState() const { return flow.state(); }
    const RunModel& getRun() const { return rules.run(); }
    // For a loop that can stop asking for passes (the page): milliseconds
    // for which passes without input would change nothing on screen or in
    // the sound (0: the next pass may, -1: only input or a state change
    // will). Only while the game clock stands still.
    int quietFor() const;
    // Start-up could not build the scene (a class picture is missing), or
    // a picture left for after the first frame did not load: the loop then
    // ends after that pass.
    bool hasSetupFailed() const { return setupFailed; }
    // Before start: pictures not drawn before a run (the explosion strip)
    // are only checked at start-up and decoded right after the first frame
    // (ClassPictures::loadForFirstFrame); off, every one loads up front.
    void loadPicturesAfterFirstFrame(bool on) { picturesAfterFirstFrame = on; }
    // Before start: the sound device (and on Linux the mixer library, which
    // the game loads itself) opens right after the first frame.
    void openSoundAfterFirstFrame(bool on) { soundAfterFirstFrame = on; }
    const std::string& getFontPath() const { return fontPath; }

    // Settings, before start. An empty highscore path keeps no record.
    void setHighscorePath(std::string path) { records.setPath(std::move(path)); }
    const std::string& getHighscorePath() const { return records.path(); }
    void setFontPath(std::string path) { fontPath = std::move(path); }
    // The player's settings, read once from the file beside the record;
    // after the highscore path.
    Settings& settings() { return records.settings(); }
    // The page on a touch device: the panels speak of taps (an addition,
    // not in Classic).
    void useTouchWords(bool on);
    // The menu panel speaks of taps now.
    bool speaksTouch() const;
    // Silent for this run only; the remembered choice stays as it is.
    void muteForThisRun() { sound.muteForThisRun(); }
    // Fullscreen when forThisRun (the command line) or the settings file
    // says so; before start, after the highscore path.
    void chooseScreen(bool forThisRun);
    // The additions as chosen here, whatever the settings file says (tests;
    // a later settings panel). Before or after start.
    void useAdditions(const AdditionSettings& settings);
    const FirstMinute& additions() const { return firstMinute; }
    // In place of the mixer; tests listen to what the game plays.
    void setSoundPlayer(std::unique_ptr<ISoundPlayer> player) {
        sound.usePlayer(std::move(player));
    }

    // Runs kept as files. Before start: plays file's passes in place of
    // the player's input (the generator is seeded from it at set-up).
    void playBack(RunFile file);
    bool isPlayingBack() const { return playback != nullptr; }
    bool playbackFinished() const { return playback && playback->finished(); }
    // Ends a playback: a run still under way ends as quit.
    void finishPlayback();
    // The run as the playback made it, once it has ended.
    const std::optional<RunFile>& replayedRun() const { return replayed; }
    // The last run file written (its name in the runs folder).
    const std::string& lastRunFile() const { return lastRunName; }
    // A daily dive (date YYYY-MM-DD): the scene set up afresh, the
    // generator seeded from the date, and the run begun.
    void startDaily(const std::string& date);
    // Finished daily dives go to the board of board= (settings.ini)
    // through a client the maker makes, outside Classic (the desktop's
    // main hands in libcurl's; none: nothing is sent).
    void sendDivesWith(IBoardClient::Maker maker);
    IBoardClient* boardClient() const { return board.get(); }

  private:
    // Reaches the collaborators: tests set up and check the game's state.
    friend class GameProbe;

    // What the game keeps when it ends, however it ends: a record the run
    // has beaten, and any save still pending, waiting a bounded time.
    void keepRecordsAtExit();
    // The run that just ended, kept as a file (or, in a playback, as the
    // replayed run).
    void keepRun(const char* cause);
    // A run left from the pause by R or M (how): the prompts end and the
    // run is kept, before it is reset.
    void leaveRun(Action how);
    // What the submarine steers by: the player, or a playback.
    const ISteering* steeringSource() const;
    void playTapePass(int& elapsed);
    void beginDaily(std::uint32_t seed, const std::string& date);
    // After a daily dive: R dives again, M shows the record again.
    bool takeDailyAction(Action action, GameState state);
    // The records panel's lines, from the files beside the record.
    void fillRecords();
    // The pad's default buttons by its layout, the settings' own on top.
    void takePadLayout();

    GameClock clock;
    RecordKeeper records;
    GameSound sound;
    Scene scene;
    RunRules rules{scene, sound.director()};
    // The player's bindings and what every device holds; the submarine
    // steers by controls.
    InputMap inputMap;
    Controls controls{inputMap, &heldKeys()};
    PadDevice pad;
    GameFlow flow;
    // The additions: prompts, the edge warning, the feedback at each event.
    FirstMinute firstMinute;
    // Set by useAdditions: the settings file's choice is not read.
    bool additionsChosen = false;
    std::string fontPath = DataFolder::file(config::files::font);
    // Set when start-up could not build the scene (a class picture is missing).
    bool setupFailed = false;
    bool picturesAfterFirstFrame = false;
    bool soundAfterFirstFrame = false;
    // A key came since the last step: its pass is drawn even on a stopped clock.
    bool keySinceStep = false;
    // The focus the window is without (SDL_APPINPUTFOCUS, SDL_APPACTIVE), and
    // whether it went since the last step: a run pauses only if it is still
    // away when the pass plays, for sdl12-compat queues losses and gains in
    // pairs as it makes the window.
    int focusAway = 0;
    bool focusWent = false;
    RunRecorder recorder;
    std::unique_ptr<RunPlayback> playback;
    bool playbackPaused = false;
    std::optional<RunFile> replayed;
    std::string lastRunName;
    void startBoard();
    IBoardClient::Maker boardMaker;
    std::unique_ptr<IBoardClient> board;
    bool gameSetUp = false;
    // A run's ending in this pass (the last one counts), kept at its end.
    std::optional<RunEnding> endedThisPass;
    // The daily dive's date, from its start until the menu.
    std::string dailyDate;
    // The day's best beside the player in a daily dive (made at set-up).
    std::unique_ptr<GhostSubmarine> ghost;
    bool ghostShown = false;
    // The run additions (daily key, records, their menu line, the ghost);
    // off in Classic.
    bool runExtras = true;
    void applyAdditions(const AdditionSettings& settings);

  public:
    const std::string& getDailyDate() const { return dailyDate; }
    // The ghost of the day's best, when one swims in this dive.
    const GhostSubmarine* shownGhost() const { return ghostShown ? ghost.get() : nullptr; }
};
