#pragma once
#include <memory>
#include <vector>

#include "GameState.h"
#include "SceneSlot.h"
#include "StateTable.h"

class BaseEngine;
class CrashedDialogBox;
class DisplayableObject;
class GameObjectManager;
class HelpDialogBox;
class IGameContext;
class KeysDialogBox;
class SettingsDialogBox;
class MainDialogBox;
class PausedDialogBox;
class RecordsDialogBox;
class Shark;
class StatusBar;
class Submarine;
class Terrain;
class Waves;
struct RunModel;

// The game's objects: it owns them all, wires them together, and says
// which are drawn, in what order, in each state.
class Scene {
  public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Makes every object on engine, anew; the bar and the game-over panel
    // show run; each object is handed the part of game it asks (none: a
    // plain engine). The engine lists none of the old ones any more.
    void build(BaseEngine& engine, const RunModel& run, IGameContext* game = nullptr);
    // Lets everything go; the engine lists none of it any more.
    void release();
    bool isBuilt() const { return manager != nullptr; }

    // The drawing order in a state: the layers and items, then the panel.
    std::vector<DisplayableObject*> listFor(GameState state) const;
    // The layers scroll and the submarine steers only in some states.
    void showState(GameState state);

    DisplayableObject* at(SceneSlot slot) const;
    // The panel a state shows (none for none).
    DisplayableObject* panel(Panel which) const;
    GameObjectManager* items() const { return manager.get(); }
    Terrain* farTerrain() const { return far; }
    Terrain* nearTerrain() const { return near; }
    StatusBar* statusBar() const { return bar; }
    Submarine* submarine() const { return sub; }
    Waves* waves() const { return sea; }
    Shark* shark1() const { return firstShark; }
    Shark* shark2() const { return secondShark; }
    MainDialogBox* mainDialog() const { return mainPanel; }
    CrashedDialogBox* crashedDialog() const { return crashedPanel; }
    PausedDialogBox* pausedDialog() const { return pausedPanel; }
    HelpDialogBox* helpDialog() const { return helpPanel; }
    KeysDialogBox* keysDialog() const { return keysPanel; }
    RecordsDialogBox* recordsDialog() const { return recordsPanel; }
    // Every panel in touch words, or in keys.
    void speakTouch(bool on);
    SettingsDialogBox* settingsDialog() const { return settingsPanel; }

  private:
    // Takes a new object into owned and hands back its view.
    template <class T> T* own(std::unique_ptr<T> object) {
        T* view = object.get();
        owned.push_back(std::move(object));
        return view;
    }

    std::unique_ptr<GameObjectManager> manager;
    std::vector<std::unique_ptr<DisplayableObject>> owned;
    // Views of what owned holds.
    Terrain* far = nullptr;
    Terrain* near = nullptr;
    StatusBar* bar = nullptr;
    Submarine* sub = nullptr;
    Waves* sea = nullptr;
    Shark* firstShark = nullptr;
    Shark* secondShark = nullptr;
    MainDialogBox* mainPanel = nullptr;
    CrashedDialogBox* crashedPanel = nullptr;
    PausedDialogBox* pausedPanel = nullptr;
    HelpDialogBox* helpPanel = nullptr;
    KeysDialogBox* keysPanel = nullptr;
    RecordsDialogBox* recordsPanel = nullptr;
    SettingsDialogBox* settingsPanel = nullptr;
};
