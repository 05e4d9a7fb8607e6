#include "MyProjectMain.h"

#include <SDL_ttf.h>

#include "ClassPictures.h"
#include "GameObjectManager.h"
#include "ImageSurface.h"
#include "InputEvent.h"
#include "MainDialogBox.h"
#include "PadLayout.h"
#include "SettingsFile.h"
#include "StallBound.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "WindowLossWatch.h"

MyProjectMain::MyProjectMain()
    : BaseEngine(config::window::maxObjects),
      flow(*this,
           GameFlow::Host{[this] { return getCurrentTime(); },
                          [this](bool whole) { requestRedraw(whole); }, [this] { setExitCode(0); },
                          [this] { rebuildObjectList(); }},
           scene, rules, clock, records, sound, inputMap) {
    rules.onEnding([this](RunEnding ending) { flow.endRun(ending); });
    rules.onCoinTaken([this](int x, int y) { firstMinute.coinTaken(x, y); });
    rules.onMilestone([this] { firstMinute.milestoneReached(); });
    sound.director().onPing([this] { firstMinute.pinged(); });
    firstMinute.wire(
        {&scene, &controls, this, [this](Action action) { return inputMap.label(action); },
         [this](int runs) { records.settings().change(Setting::PromptRuns, std::to_string(runs)); },
         [this](int learnt) {
             records.settings().change(Setting::PromptsLearnt, std::to_string(learnt));
         }});
    flow.watchRuns({[this] { firstMinute.runBegan(rules.run().best); },
                    [this](RunEnding ending) {
                        firstMinute.runEnded(ending, rules.crashCause(), rules.run(),
                                             rules.run().best, getCurrentTime());
                    },
                    [this] { firstMinute.runLeft(); }, [this] { firstMinute.flareReleased(); }});
}

void MyProjectMain::useAdditions(const AdditionSettings& settings) {
    additionsChosen = true;
    firstMinute.configure(settings);
    flow.offerPauseExits(settings.feedbackOn());
    rebuildObjectList();
}

MyProjectMain::~MyProjectMain() {
    WindowLossWatch::onConnectionLost(nullptr);
    // The list goes first, so it never holds a freed object.
    destroyObjects();
    firstMinute.release();
    scene.release();
}

int MyProjectMain::setUpGame() {
    // Every class picture up front, so no object is ever sized from a
    // missing one.
    if (!ClassPictures::loadAll()) {
        setupFailed = true;
        return 1;
    }
    if (!additionsChosen) {
        const AdditionSettings chosen = AdditionSettings::from(records.settings());
        firstMinute.configure(chosen);
        flow.offerPauseExits(chosen.feedbackOn());
    }
    createObjects();
    rebuildObjectList();
    rules.showHighscore(records.readBest());
    prepareBackground();
    // Sound, bindings and the pad's dead zone, from the settings read once.
    Settings& settings = records.settings();
    sound.setLevels(settings.whole(Setting::MusicVolume), settings.whole(Setting::EffectsVolume));
    sound.open(settings.isOn(Setting::Sound));
    flow.showAdditions();
    inputMap.load(settings.file());
    controls.setDeadZone(settings.number(Setting::PadDeadZone));
    if (Submarine* submarine = scene.submarine())
        submarine->steerBy(&controls);
    pad.open();
    takePadLayout();
    // The X server gone mid-run: the record is kept before the process ends.
    WindowLossWatch::onConnectionLost([this] { keepRecordsAtExit(); });
    return 0;
}

int MyProjectMain::gameTime() {
    return clock.read(getCurrentTime());
}

void MyProjectMain::cleanUp() {
    WindowLossWatch::onConnectionLost(nullptr);
    keepRecordsAtExit();
    sound.close();
}

void MyProjectMain::keepRecordsAtExit() {
    // Quitting mid-run keeps a record as a pause would; Paused and GameOver
    // have saved it already, or left it pending.
    const bool underWay = flow.state() == GameState::Playing && scene.statusBar();
    records.keepAtExit(underWay ? &rules.run() : nullptr);
}

void MyProjectMain::gameStep() {
    // Saves that met another program's lock; nothing when none is pending.
    records.retryPending();
    const Uint32 tick = static_cast<Uint32>(getCurrentTime());
    // SDL 1.2 finds a pad plugged in later only by starting its joystick
    // again, which drops the pad in use: only in the menu, and only
    // without one.
    if (pad.isOpen())
        pad.watch(tick);
    else if (flow.state() == GameState::Menu) {
        pad.lookAgain(tick);
        if (pad.isOpen())
            takePadLayout();
    }
    // Time the game spent saving since the previous pass (a slow disk) is
    // neither played nor a stall; a stall (the process stopped, the
    // machine asleep) is not played either, and pauses a run.
    const GameClock::Pass pass =
        clock.pass(getCurrentTime(), records.takeSpentBy(tick), StallBound::fromEnvironment());
    if (pass.stalled)
        flow.pauseRun();
    if (flow.state() == GameState::Playing)
        rules.playStep(pass.elapsed);
    if (flow.state() == GameState::Playing && scene.statusBar())
        sound.director().scored(rules.run().points, rules.run().best);
    if (scene.items() && scene.submarine())
        sound.director().step(pass.elapsed, getCurrentTime(), flow.state() == GameState::Playing,
                              scene.items()->torpedo, scene.submarine()->fuelLevel());
    // The burst over: the game-over panel covers the scene now.
    const bool relisted = firstMinute.pass(flow.state(), pass.elapsed, getCurrentTime());
    if (relisted)
        rebuildObjectList();
    updateObjects(pass.elapsed);
    // A stopped clock (a pause, a run's end) moves nothing: the screen stays
    // as drawn and the pass costs next to nothing, unless a key came.
    if (!clock.isFrozen() || pass.elapsed > 0 || keySinceStep)
        requestRedraw();
    else if (relisted || firstMinute.isAnimating(getCurrentTime()))
        requestRedraw(relisted);
    keySinceStep = false;
}

int MyProjectMain::quietFor() const {
    if (!clock.isFrozen() || keySinceStep || records.hasPending() || firstMinute.wantsPasses())
        return 0;
    return sound.director().quietFor(getCurrentTime());
}

void MyProjectMain::onFocusChanged(bool gained, int what) {
    // A run left alone without the keyboard would go on unsteered.
    if (!gained && (what & (SDL_APPINPUTFOCUS | SDL_APPACTIVE)))
        flow.pauseRun();
}

void MyProjectMain::onKeyPressed(int key) {
    // A stopped clock's screen is drawn again after any input.
    keySinceStep = true;
    flow.onKey(key);
}

void MyProjectMain::useTouchWords(bool on) {
    flow.useTouchWords(on);
    requestRedraw(true);
}

bool MyProjectMain::speaksTouch() const {
    return scene.mainDialog() && scene.mainDialog()->speaksTouch();
}

void MyProjectMain::takePadLayout() {
    const PadLayout::Kind kind = PadLayout::of(pad.name(), PadLayout::sdl2Order());
    inputMap.loadPad(PadLayout::buttons(kind), records.settings().file());
}

void MyProjectMain::onInput(const InputEvent& input) {
    if (input.kind == InputEvent::Kind::PadLost) {
        // Nothing the pad held stays held, and the run waits for the player.
        controls.releasePad();
        flow.pauseRun();
        keySinceStep = true;
        return;
    }
    // The keys panel waiting for a binding takes a pad's button for it.
    if (input.kind == InputEvent::Kind::PadButtonDown && input.pad == 0 &&
        flow.onPadButton(input.code)) {
        keySinceStep = true;
        return;
    }
    // What a pad or a touch presses is drawn as a key is (a release is not).
    // Steering by touch is the page's touch controls.
    if (input.kind == InputEvent::Kind::Steer && (input.x != 0 || input.y != 0))
        firstMinute.touchSeen();
    for (Action action : controls.handle(input)) {
        keySinceStep = true;
        flow.onAction(action);
    }
}

int MyProjectMain::createObjects() {
    // The list goes first, so it never holds a freed object.
    destroyObjects();
    // A new scene starts from a run of nothing, as a new bar did.
    rules.clearFigures();
    scene.build(*this, rules.run(), this);
    firstMinute.build(*this);
    return 0;
}

void MyProjectMain::prepareBackground() {
    fillRectangle(0, 0, getWidth(), config::scenery::skyHeight, config::scenery::skyColour,
                  getBackground());
    ImageSurface sun;
    if (sun.load(DataFolder::file(config::files::sun).c_str())) {
        sun.blitTo(getBackground(), 0, 0, getWidth() - sun.surface->w, 0, sun.surface->w,
                   sun.surface->h);
        SDL_FreeSurface(sun.surface);
        sun.surface = nullptr;
    }
    if (StatusBar* bar = scene.statusBar())
        bar->paintBackground();
    fillRectangle(0, config::scenery::skyHeight, getWidth(), getHeight(),
                  config::scenery::seaColour, getBackground());
}

DisplayableObject* MyProjectMain::getSceneObject(SceneSlot slot) {
    return scene.at(slot);
}

bool MyProjectMain::isRunUnderWay() const {
    return flow.state() == GameState::Playing;
}

void MyProjectMain::rebuildObjectList() {
    // No scene yet (or any more): nothing to list.
    if (!scene.isBuilt())
        return;
    std::vector<DisplayableObject*> list = scene.listFor(flow.state());
    firstMinute.adjustList(list, flow.state());
    setObjects(std::move(list));
}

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

std::string MyProjectMain::keyLabel(Action action) {
    return inputMap.label(action);
}

void MyProjectMain::chooseScreen(bool forThisRun) {
    setFullscreen(forThisRun || records.settings().isOn(Setting::Fullscreen));
}
