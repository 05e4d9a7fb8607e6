/*
 * Builds the objects of the game, links them to each other and tells which of them are shown in
 * each state. The scene holds the objects in owned and the items in the manager; the other
 * pointers only look at them and go stale with the next build or release. build has to come before
 * showState, which uses those pointers untested. The state table decides what is listed, what
 * scrolls, whether the submarine steers and which panel is up.
 */
#include "Scene.h"

#include "BaseEngine.h"
#include "CrashedDialogBox.h"
#include "Flare.h"
#include "GameConfig.h"
#include "GameObjectManager.h"
#include "HelpDialogBox.h"
#include "IGameContext.h"
#include "KeysDialogBox.h"
#include "MainDialogBox.h"
#include "PausedDialogBox.h"
#include "RecordsDialogBox.h"
#include "SettingsDialogBox.h"
#include "Shark.h"
#include "StateTable.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"
#include "Waves.h"

namespace {
namespace speed = config::speed;
namespace terrain = config::terrain;
namespace panel = config::panel;
} // namespace

Scene::Scene() = default;

Scene::~Scene() {
    release();
}

// Serves the destructor and the start of every build, so it also has to work on a scene never
// built, where there is nothing to free.
void Scene::release() {
    // No view outlives what it shows.
    far = near = nullptr;
    sub = nullptr;
    sea = nullptr;
    firstShark = secondShark = nullptr;
    bar = nullptr;
    mainPanel = nullptr;
    crashedPanel = nullptr;
    pausedPanel = nullptr;
    helpPanel = nullptr;
    keysPanel = nullptr;
    recordsPanel = nullptr;
    settingsPanel = nullptr;
    // The manager's items go before the ground that notifies it.
    manager.reset();
    // Frees the terrains, the submarine and the panels, so this has to stay after the manager is
    // gone.
    owned.clear();
}

// The status bar and the crash panel are given the address of run, not a copy, so the caller's
// model has to stay in place while they use it.
void Scene::build(BaseEngine& engine, const RunModel& run, IGameContext* game) {
    release();
    // Made first but without its links: it gets the near terrain and the submarine from wire, once
    // both exist.
    manager = std::make_unique<GameObjectManager>(&engine, config::spawn::capacity, game);

    far = own(std::make_unique<Terrain>(&engine, engine.getWidth(), terrain::farHeight,
                                        terrain::farColour));
    far->initialise();
    far->cruiseAt(speed::farTerrain);
    far->paintOverLaterPasses();

    near = own(std::make_unique<Terrain>(&engine, engine.getWidth(), terrain::nearHeight,
                                         terrain::nearColour));
    near->initialise();
    near->cruiseAt(speed::nearTerrain);
    near->paintOverLaterPasses();
    // Drawn later in every pass, over the far layer.
    far->setCover(near);

    sub = own(
        std::make_unique<Submarine>(&engine, config::submarine::startX, config::submarine::startY));
    sea = own(std::make_unique<Waves>(&engine, speed::waves));
    firstShark = own(std::make_unique<Shark>(&engine, config::shark::firstX));
    secondShark = own(std::make_unique<Shark>(&engine, config::shark::secondX));

    bar = own(std::make_unique<StatusBar>(&engine, &run));
    // Needs the submarine to exist already, as the bar is handed its pointer.
    bar->observeSubmarine(sub);

    // panel:: means the namespace alias although Scene has a method of that name: before :: only
    // namespaces and types are looked up.
    mainPanel =
        own(std::make_unique<MainDialogBox>(&engine, panel::width, panel::height, panel::colour));
    crashedPanel = own(std::make_unique<CrashedDialogBox>(&engine, panel::width, panel::height,
                                                          panel::crashedColour));
    crashedPanel->show(&run, config::run::crashedTitle);
    pausedPanel =
        own(std::make_unique<PausedDialogBox>(&engine, panel::width, panel::height, panel::colour));
    helpPanel = own(std::make_unique<HelpDialogBox>(&engine, panel::helpWidth, panel::helpHeight,
                                                    panel::colour));
    // The keys panel is as tall as the settings panel: a row an action.
    keysPanel = own(std::make_unique<KeysDialogBox>(&engine, panel::helpWidth,
                                                    panel::settingsHeight, panel::colour));
    recordsPanel = own(std::make_unique<RecordsDialogBox>(&engine, panel::helpWidth,
                                                          panel::helpHeight, panel::colour));
    settingsPanel = own(std::make_unique<SettingsDialogBox>(&engine, panel::helpWidth,
                                                            panel::settingsHeight, panel::colour));

    // Only the near terrain is tied to the manager; the far one is not attached to it.
    near->attach(manager.get());
    manager->wire(near, sub);
    // A new chunk has the game list the objects anew; the panels measure
    // and name keys through it.
    far->askRebuildsOf(game);
    near->askRebuildsOf(game);
    for (DialogBox* panel : std::initializer_list<DialogBox*>{mainPanel, crashedPanel, pausedPanel,
                                                              helpPanel, keysPanel, settingsPanel})
        panel->takeTextFrom(game);
}

// The order is back to front: the far terrain and the sharks, then items, near terrain and waves,
// with the panel last, over everything else. Changing the order changes what covers what.
std::vector<DisplayableObject*> Scene::listFor(GameState state) const {
    std::vector<DisplayableObject*> list;
    list.reserve(config::window::maxObjects);
    // The engine's bound, less one as the list always had; the scene never
    // comes near it.
    auto add = [&](DisplayableObject* object) {
        // Null objects are dropped here, so callers need not test. Were maxObjects 100, the list
        // would stop at 99 and ignore the rest.
        if (object && static_cast<int>(list.size()) < config::window::maxObjects - 1)
            list.push_back(object);
    };
    add(far);
    add(firstShark);
    add(secondShark);
    // Without a manager the list simply has no items; a missing torpedo is dropped by add.
    if (manager) {
        manager->forEachList([&](GameObject* const* items, int count) {
            for (int i = 0; i < count; ++i)
                add(items[i]);
        });
        add(manager->torpedo);
    }
    add(near);
    add(sea);
    add(bar);
    const StateRow& row = StateTable::row(state);
    // Three cases: Nothing leaves out submarine and flare, SubmarineAndFlare lists both, and
    // whatever else is in the table lists the submarine alone.
    if (row.listed != Listed::Nothing)
        add(sub);
    // The flare is reached through the submarine, so a null one has to be caught before the call,
    // not in add.
    if (row.listed == Listed::SubmarineAndFlare && sub)
        add(sub->flare());
    // A state without a panel gives null here, which add drops.
    add(panel(row.panel));
    return list;
}

void Scene::showState(GameState state) {
    const StateRow& row = StateTable::row(state);
    // Both terrains and the waves stop and go together, while steering has its own flag, so a
    // state can scroll with the submarine frozen.
    near->scroll(row.scrolls);
    far->scroll(row.scrolls);
    sea->scroll(row.scrolls);
    if (row.steers)
        sub->thaw();
    else
        sub->freeze();
}

void Scene::speakTouch(bool on) {
    // The casts give the list a single element type, which the loop needs to deduce it from panels
    // of different classes. Null panels are passed over, as after release.
    for (DialogBox* box :
         {static_cast<DialogBox*>(mainPanel), static_cast<DialogBox*>(crashedPanel),
          static_cast<DialogBox*>(pausedPanel), static_cast<DialogBox*>(helpPanel),
          static_cast<DialogBox*>(settingsPanel)})
        if (box)
            box->speakTouch(on);
}

// There is no default case, so a compiler that checks switches can point out a panel added to the
// enum but not here. The last return is for a value outside the enum.
DisplayableObject* Scene::panel(Panel which) const {
    switch (which) {
    case Panel::None:
        return nullptr;
    case Panel::Main:
        return mainPanel;
    case Panel::Crashed:
        return crashedPanel;
    case Panel::Paused:
        return pausedPanel;
    case Panel::Help:
        return helpPanel;
    case Panel::Keys:
        return keysPanel;
    case Panel::Records:
        return recordsPanel;
    case Panel::Settings:
        return settingsPanel;
    }
    return nullptr;
}

// The caller gets a view, not ownership: it may be null after release, and has to be asked for
// again after every build.
DisplayableObject* Scene::at(SceneSlot slot) const {
    switch (slot) {
    case SceneSlot::FarTerrain:
        return far;
    case SceneSlot::NearTerrain:
        return near;
    case SceneSlot::Submarine:
        return sub;
    case SceneSlot::Waves:
        return sea;
    case SceneSlot::StatusBar:
        return bar;
    }
    return nullptr;
}
