// The game's scene: its pictures, its objects, the background and the
// object list the engine draws.
#include "MyProjectMain.h"

#include <SDL_ttf.h>

#include "ClassPictures.h"
#include "CrashedDialogBox.h"
#include "Flare.h"
#include "GameConfig.h"
#include "GameObjectManager.h"
#include "HelpDialogBox.h"
#include "ImageSurface.h"
#include "KeysDialogBox.h"
#include "MainDialogBox.h"
#include "PausedDialogBox.h"
#include "Shark.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"
#include "Waves.h"

namespace {
namespace files = config::files;
namespace speed = config::speed;
namespace terrain = config::terrain;
} // namespace

// Also works when nothing has been built: the pointers are null already and resetting an empty
// owner does nothing, which createObjects relies on for its first call.
void MyProjectMain::releaseScene() {
    // No view outlives what it shows.
    gameObjectManager = nullptr;
    farTerrain = nearTerrain = nullptr;
    submarine = nullptr;
    waves = nullptr;
    shark1 = shark2 = nullptr;
    statusBar = nullptr;
    mainDialog = nullptr;
    crashedDialog = nullptr;
    pausedDialog = nullptr;
    helpDialog = nullptr;
    keysDialog = nullptr;
    // The list goes first, so it never holds a freed object; the manager's
    // items go before the ground that notifies it.
    destroyObjects();
    ownedManager.reset();
    ownedScene.clear();
}

// Empties the engine's list only; the objects themselves are freed by their owners in
// releaseScene.
void MyProjectMain::destroyObjects() {
    setObjects({});
}

bool MyProjectMain::loadClassImages() {
    return ClassPictures::loadAll();
}

// Builds the whole scene anew after dropping any earlier one, leaving plain pointers as views of
// what ownedManager and ownedScene hold. Nothing is listed for drawing here: the list stays empty
// until rebuildObjectList runs, as it does from setState.
int MyProjectMain::createObjects() {
    releaseScene();
    ownedManager = std::make_unique<GameObjectManager>(this, config::spawn::capacity);
    gameObjectManager = ownedManager.get();

    farTerrain =
        own(std::make_unique<Terrain>(this, getWidth(), terrain::farHeight, terrain::farColour));
    farTerrain->initialise();
    farTerrain->cruiseAt(speed::farTerrain);
    farTerrain->paintOverPasses = true;

    nearTerrain =
        own(std::make_unique<Terrain>(this, getWidth(), terrain::nearHeight, terrain::nearColour));
    nearTerrain->initialise();
    nearTerrain->cruiseAt(speed::nearTerrain);
    nearTerrain->paintOverPasses = true;
    // Drawn later in every pass, over the far layer.
    farTerrain->setCover(nearTerrain);

    submarine = own(
        std::make_unique<Submarine>(this, config::submarine::startX, config::submarine::startY));
    waves = own(std::make_unique<Waves>(this, speed::waves));
    shark1 = own(std::make_unique<Shark>(this, config::shark::firstX));
    shark2 = own(std::make_unique<Shark>(this, config::shark::secondX));

    // A new scene starts from a run of nothing, as a new bar did.
    runModel = RunModel{};
    // The bar and the crashed panel are given the address of the same runModel, so the reset above
    // assigns into it in place.
    statusBar = own(std::make_unique<StatusBar>(this, &runModel));
    statusBar->observeSubmarine();

    mainDialog = own(std::make_unique<MainDialogBox>(this, config::panel::width,
                                                     config::panel::height, config::panel::colour));
    crashedDialog = own(std::make_unique<CrashedDialogBox>(
        this, config::panel::width, config::panel::height, config::panel::crashedColour));
    crashedDialog->run = &runModel;
    // Only a starting value: endRun picks the title again for each ending.
    crashedDialog->title = config::run::crashedTitle;
    pausedDialog = own(std::make_unique<PausedDialogBox>(
        this, config::panel::width, config::panel::height, config::panel::colour));
    helpDialog = own(std::make_unique<HelpDialogBox>(
        this, config::panel::helpWidth, config::panel::helpHeight, config::panel::colour));
    keysDialog = own(std::make_unique<KeysDialogBox>(
        this, config::panel::helpWidth, config::panel::helpHeight, config::panel::colour));

    // Comes last because it ties two objects that must both exist; releaseScene takes them apart
    // in the opposite order.
    nearTerrain->attach(gameObjectManager);
    return 0;
}

// Paints from top to bottom in a fixed order: sky, sun, the bar's own background, then the sea,
// which covers anything that reached below skyHeight.
void MyProjectMain::prepareBackground() {
    fillRectangle(0, 0, getWidth(), config::scenery::skyHeight, config::scenery::skyColour,
                  getBackground());
    ImageSurface sun;
    if (sun.load(DataFolder::file(files::sun).c_str())) {
        // Flush with the right edge: a picture 100 wide on a background 800 wide starts at x =
        // 700. If the load failed, the sky simply stays without a sun.
        sun.blitTo(getBackground(), 0, 0, getWidth() - sun.surface->w, 0, sun.surface->w,
                   sun.surface->h);
        SDL_FreeSurface(sun.surface);
        sun.surface = nullptr;
    }
    if (statusBar)
        statusBar->paintBackground();
    fillRectangle(0, config::scenery::skyHeight, getWidth(), getHeight(),
                  config::scenery::seaColour, getBackground());
}

// Gives null for a slot whose object is not built or has been released, so callers must check.
DisplayableObject* MyProjectMain::getSceneObject(SceneSlot slot) {
    switch (slot) {
    case SceneSlot::FarTerrain:
        return farTerrain;
    case SceneSlot::NearTerrain:
        return nearTerrain;
    case SceneSlot::Submarine:
        return submarine;
    case SceneSlot::Waves:
        return waves;
    case SceneSlot::StatusBar:
        return statusBar;
    }
    return nullptr;
}

bool MyProjectMain::isRunUnderWay() const {
    return state == GameState::Playing;
}

IFuelGauge* MyProjectMain::fuelGauge() {
    return submarine;
}

// Lists what the current state shows, from back to front, since later entries are drawn over
// earlier ones. It reads state, so setState stores the new state before calling it; clearRun calls
// it again once the manager has dropped its items.
void MyProjectMain::rebuildObjectList() {
    // No scene yet (or any more): nothing to list.
    if (!ownedManager)
        return;
    std::vector<DisplayableObject*> list;
    list.reserve(config::window::maxObjects);
    // The engine's bound, less one as the list always had; the scene never
    // comes near it.
    auto add = [&](DisplayableObject* object) {
        // Skips null, so optional objects can be passed unchecked. With maxObjects at 50, the 49th
        // object is still added and further ones are left out.
        if (object && static_cast<int>(list.size()) < config::window::maxObjects - 1)
            list.push_back(object);
    };
    add(farTerrain);
    add(shark1);
    add(shark2);
    if (gameObjectManager) {
        // The inner list is one of the manager's arrays and hides the vector of the same name; add
        // still appends to the vector, which it captured earlier.
        gameObjectManager->forEachList([&](GameObject* const* list, int count) {
            for (int i = 0; i < count; ++i)
                add(list[i]);
        });
        // The torpedo is held apart from the item lists and is null when there is none.
        add(gameObjectManager->torpedo);
    }
    add(nearTerrain);
    add(waves);
    add(statusBar);
    // The submarine is left out of the menu, help and keys screens, and its flare is listed only
    // during play. A panel goes in last, so it covers the scene.
    switch (state) {
    case GameState::Menu:
        add(mainDialog);
        break;
    case GameState::Playing:
        add(submarine);
        // Checked here because reading flare through a null submarine would fail before add could
        // skip it.
        if (submarine)
            add(submarine->flare);
        break;
    case GameState::GameOver:
        add(submarine);
        add(crashedDialog);
        break;
    case GameState::Paused:
        add(submarine);
        add(pausedDialog);
        break;
    case GameState::Help:
        add(helpDialog);
        break;
    case GameState::Keys:
        add(keysDialog);
        break;
    }
    // Must come before releaseRetired, or the engine's old list would still point at freed items.
    setObjects(list);
    // What the manager gave up is no longer listed, so it can go now.
    if (gameObjectManager)
        gameObjectManager->releaseRetired();
}

// Returns the width in pixels, or 0 for a missing font, null text or a failed measurement, which a
// caller can't tell from empty text.
int MyProjectMain::measureTextWidth(const char* text, int pointSize) {
    Font* font = getFonts().getFont(fontPath.c_str(), pointSize);
    if (!font || !font->handle || !text)
        return 0;
    int w = 0;
    int h = 0;
    if (TTF_SizeText(font->handle, text, &w, &h) != 0)
        return 0;
    return w;
}
