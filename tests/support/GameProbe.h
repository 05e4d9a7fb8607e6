/*
 * Gives tests live access to a game object: the members are references bound to the game's own
 * fields, so a read sees the present value and a write changes the game at once. The base class
 * binds the engine's fields from the same object. A probe holds no state of its own and is valid
 * only while the game exists.
 */
#pragma once
// What the tests set up and check inside the game: its scene, state, clock,
// run figures and saves, besides the engine's own bookkeeping.
#include "EngineProbe.h"
#include "MyProjectMain.h"

class GameProbe : public EngineProbe {
  public:
    // A reference member has to be bound here, so a field added below needs its entry in this list
    // or the constructor will not compile.
    explicit GameProbe(MyProjectMain& g)
        : EngineProbe(g), gameObjectManager(g.gameObjectManager), farTerrain(g.farTerrain),
          nearTerrain(g.nearTerrain), statusBar(g.statusBar), submarine(g.submarine),
          waves(g.waves), shark1(g.shark1), shark2(g.shark2), mainDialog(g.mainDialog),
          crashedDialog(g.crashedDialog), pausedDialog(g.pausedDialog), helpDialog(g.helpDialog),
          clockFrozen(g.clockFrozen), frozenTime(g.frozenTime), clockOffset(g.clockOffset),
          state(g.state), run(g.runModel), bestPoints(g.bestPoints), nextMilestone(g.nextMilestone),
          lastStepTime(g.lastStepTime), stepClockStarted(g.stepClockStarted),
          setupFailed(g.setupFailed), highscorePath(g.highscorePath), fontPath(g.fontPath),
          sound(g.sound), soundPlayer(g.soundPlayer), soundFolder(g.soundFolder),
          muteThisRun(g.muteThisRun), recordSave(g.recordSave), settingSave(g.settingSave),
          keysDialog(g.keysDialog), controls(g.controls), inputMap(g.inputMap), pad(g.pad) {}

    // Bound to the pointer itself, so a probe made before the game sets it still sees the new
    // object.
    GameObjectManager*& gameObjectManager;
    Terrain*& farTerrain;
    Terrain*& nearTerrain;
    StatusBar*& statusBar;
    Submarine*& submarine;
    Waves*& waves;
    Shark*& shark1;
    Shark*& shark2;
    MainDialogBox*& mainDialog;
    CrashedDialogBox*& crashedDialog;
    PausedDialogBox*& pausedDialog;
    HelpDialogBox*& helpDialog;
    bool& clockFrozen;
    int& frozenTime;
    int& clockOffset;
    GameState& state;
    RunModel& run;
    int& bestPoints;
    int& nextMilestone;
    int& lastStepTime;
    bool& stepClockStarted;
    bool& setupFailed;
    std::string& highscorePath;
    std::string& fontPath;
    SoundDirector& sound;
    std::unique_ptr<ISoundPlayer>& soundPlayer;
    std::string& soundFolder;
    bool& muteThisRun;
    PendingSave& recordSave;
    PendingSave& settingSave;
    KeysDialogBox*& keysDialog;
    Controls& controls;
    InputMap& inputMap;
    PadDevice& pad;
};

// Chosen for a MyProjectMain; a game passed as BaseEngine& gets the engine's probe alone.
inline GameProbe inside(MyProjectMain& game) {
    return GameProbe(game);
}
