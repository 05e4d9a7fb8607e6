#pragma once
#include <memory>
#include <string>
#include <vector>

#include "BaseEngine.h"
#include "Controls.h"
#include "DataFolder.h"
#include "GameConfig.h"
#include "GameState.h"
#include "IGameContext.h"
#include "IRunEffects.h"
#include "ISoundPlayer.h"
#include "InputMap.h"
#include "PadDevice.h"
#include "PendingSave.h"
#include "RunEnding.h"
#include "RunModel.h"
#include "SceneSlot.h"
#include "SoundDirector.h"

class CrashedDialogBox;
class DisplayableObject;
class GameObject;
class GameObjectManager;
class HelpDialogBox;
class KeysDialogBox;
class MainDialogBox;
class PausedDialogBox;
class Shark;
class StatusBar;
class Submarine;
class Terrain;
class Waves;

// The game: its scene, states, stoppable clock, keys, run logic and
// highscore log.
class MyProjectMain : public BaseEngine, public IGameContext, public IRunEffects {
  public:
    MyProjectMain();
    ~MyProjectMain() override;

    // Engine slots.
    // Drops the engine's list without deleting: everything listed is owned
    // here, so the engine's default would free it under the game.
    void destroyObjects() override;
    int gameTime() override;
    void onKeyPressed(int key) override;
    int setUpGame() override;
    int createObjects() override;
    void prepareBackground() override;
    void gameStep() override;
    void cleanUp() override;
    void onFocusChanged(bool gained, int what) override;
    void onInput(const InputEvent& input) override;

    // States and scene.
    DisplayableObject* getSceneObject(SceneSlot slot) override;
    bool isRunUnderWay() const override;
    IFuelGauge* fuelGauge() override;
    void setState(GameState newState);
    void rebuildObjectList() override;
    void freezeClock();
    void resumeClock();
    // Pauses a run under way as the P key does; nothing in other states.
    void pauseRun();
    int measureTextWidth(const char* text, int pointSize) override;
    std::string keyLabel(Action action) override;

    // Highscore log.
    void writeHighscore(int distance, int points, const char* time);
    void readHighscore(int& distance, int& points, std::string& time);
    // Saves the run's figures when its shown highscore beats the best on
    // record, without waiting for another program's lock; false when not beaten.
    bool writeRecordIfBeaten();
    // What the game keeps when it ends, however it ends: a record the run
    // has beaten, and any save still pending, waiting a bounded time.
    void keepRecordsAtExit();

    // Actions, whatever device asked for them; one handler per state.
    void onAction(Action action);
    void onMenuAction(Action action);
    void onPlayingAction(Action action);
    void onGameOverAction(Action action);
    void onPausedAction(Action action);
    void onHelpAction(Action action);
    // The keys panel: moving the selection, and a key pressed on it.
    void openKeysPanel();
    void onKeysAction(Action action);
    void onKeysPanelKey(int key);
    // Bindings, the pad's dead zone and the pad, from the settings file.
    void setUpControls();
    // Per pass: a pad looked for again in the menu, the pad in use watched,
    // a key setting that met a lock tried again.
    void tendControls();
    void resetRunValues();
    void placeSubmarineAtStart();
    void beginRun();
    void restart();
    void backToMenu();
    // What ending a run by R or M shares: fresh run values, no flare, no
    // items or torpedo, the clock running.
    void clearRun();
    // The submarine and the sea floor where a run begins.
    void placeRunStart();
    void releaseFlare();

    // Run logic.
    void playStep(int elapsed);
    void checkSubmarineCollisions();
    void checkTorpedoCollisions();
    // Tests an object against the current and the next batch of items, both in full.
    bool collideWithItems(GameObject* object);
    bool collideWithList(GameObject* object, GameObject* const* list, int count);
    bool submarineTouches(GameObject* submarine, GameObject* item);
    bool torpedoTouches(GameObject* torpedo, GameObject* item);
    void endRun(RunEnding ending);
    // What items do to the run when touched.
    void scorePoints(int points) override;
    void fillTank() override;
    void mineExploded() override;

    // Loads every class picture up front; false (with one line on stderr)
    // when one is missing, so no object is ever sized from a missing picture.
    static bool loadClassImages();

    // Sound: opened at set-up, closed at clean-up; S turns it on and off.
    void setUpSound();
    void toggleSound();
    // Fullscreen and back; the choice is kept in the settings file.
    void toggleFullscreen();

    // What the page, main and the tools read.
    GameState getState() const { return state; }
    const RunModel& getRun() const { return runModel; }
    // Start-up could not build the scene (a class picture is missing).
    bool hasSetupFailed() const { return setupFailed; }
    const std::string& getFontPath() const { return fontPath; }

    // Settings, before start. An empty highscore path keeps no record.
    void setHighscorePath(std::string path) { highscorePath = std::move(path); }
    const std::string& getHighscorePath() const { return highscorePath; }
    void setFontPath(std::string path) { fontPath = std::move(path); }
    // Silent for this run only; the remembered choice stays as it is.
    void muteForThisRun() { muteThisRun = true; }
    // Fullscreen when forThisRun (the command line) or the settings file
    // says so; before start, after the highscore path.
    void chooseScreen(bool forThisRun);
    // In place of the mixer; tests listen to what the game plays.
    void setSoundPlayer(std::unique_ptr<ISoundPlayer> player) { soundPlayer = std::move(player); }

  private:
    // Reaches every field below: tests set up and check the game's state.
    friend class GameProbe;

    // Takes a new scene object into ownedScene and hands back its view.
    template <class T> T* own(std::unique_ptr<T> object) {
        T* view = object.get();
        ownedScene.push_back(std::move(object));
        return view;
    }
    // Releases the manager, then the scene, then empties the engine's list
    // without deleting: everything listed is owned here.
    void releaseScene();

    // Views of the scene; the owners below hold it.
    GameObjectManager* gameObjectManager = nullptr;
    Terrain* farTerrain = nullptr;
    Terrain* nearTerrain = nullptr;
    StatusBar* statusBar = nullptr;
    Submarine* submarine = nullptr;
    Waves* waves = nullptr;
    Shark* shark1 = nullptr;
    Shark* shark2 = nullptr;
    MainDialogBox* mainDialog = nullptr;
    CrashedDialogBox* crashedDialog = nullptr;
    PausedDialogBox* pausedDialog = nullptr;
    HelpDialogBox* helpDialog = nullptr;
    KeysDialogBox* keysDialog = nullptr;
    std::unique_ptr<GameObjectManager> ownedManager;
    std::vector<std::unique_ptr<DisplayableObject>> ownedScene;
    bool clockFrozen = false;
    int frozenTime = 0;
    int clockOffset = 0;
    GameState state = GameState::Menu;
    // The run's figures, shown by the status bar and the game-over panel.
    RunModel runModel;
    int bestPoints = 0;
    int nextMilestone = config::run::milestoneMetres;

    // The game-clock value at the previous step (taken at the first step).
    int lastStepTime = 0;
    bool stepClockStarted = false;
    // A key came since the last step: its pass is drawn even on a stopped clock.
    bool keySinceStep = false;
    // Set when start-up could not build the scene (a class picture is missing).
    bool setupFailed = false;
    // An empty highscorePath keeps no record: nothing is read or written.
    std::string highscorePath = DataFolder::file(config::files::record);
    std::string fontPath = DataFolder::file(config::files::font);

    SoundDirector sound;
    // The mixer unless a test installs its own player before start.
    std::unique_ptr<ISoundPlayer> soundPlayer;
    std::string soundFolder = DataFolder::file(config::files::soundFolder);
    // Silent for this run only; the remembered choice stays as it is.
    bool muteThisRun = false;

    // Saves not landed yet (another program's lock, a failure).
    PendingSave recordSave{"Highscore", &BaseEngine::ticks};
    PendingSave settingSave{"Sound setting", &BaseEngine::ticks};

    // The player's bindings and what every device holds; the submarine
    // steers by controls.
    InputMap inputMap;
    Controls controls{inputMap};
    PadDevice pad;
    PendingSave keySave{"Key settings", &BaseEngine::ticks};
    PendingSave screenSave{"Screen setting", &BaseEngine::ticks};
    // Where the keys panel goes back to.
    GameState keysReturn = GameState::Menu;
};
