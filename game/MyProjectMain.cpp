#include "MyProjectMain.h"

#include <SDL_ttf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ClassPictures.h"
#include "DailyBest.h"
#include "DailyDive.h"
#include "GameObjectManager.h"
#include "ImageSurface.h"
#include "InputEvent.h"
#include "MainDialogBox.h"
#include "PadLayout.h"
#include "Random.h"
#include "RecordsDialogBox.h"
#include "RunFolder.h"
#include "RunStats.h"
#include "SettingsFile.h"
#include "SilentSoundPlayer.h"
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
    rules.onEnding([this](RunEnding ending) {
        flow.endRun(ending);
        endedThisPass = ending;
    });
    flow.recordInto(&recorder);
    flow.interceptWith(
        [this](Action action, GameState state) { return takeDailyAction(action, state); });
    flow.beforeRecords([this] { fillRecords(); });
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
                    [this](Action how) { leaveRun(how); },
                    [this] { firstMinute.flareReleased(); }});
}

void MyProjectMain::useAdditions(const AdditionSettings& settings) {
    additionsChosen = true;
    applyAdditions(settings);
    rebuildObjectList();
}

void MyProjectMain::applyAdditions(const AdditionSettings& settings) {
    firstMinute.configure(settings);
    // A replay takes R and M in a pause as its run did: its file says.
    flow.offerPauseExits(playback ? playback->file().exits : settings.feedbackOn());
    // The daily dive's key, the records panel, their menu line and the
    // ghost are additions too: none of them in Classic.
    runExtras = settings.feedbackOn();
    flow.offerRecords(runExtras);
    if (MainDialogBox* menu = scene.mainDialog())
        menu->showExtras(runExtras);
    // The board is an addition too: Classic sends nothing.
    if (!runExtras)
        board.reset();
    else if (gameSetUp)
        startBoard();
}

void MyProjectMain::sendDivesWith(IBoardClient::Maker maker) {
    boardMaker = std::move(maker);
    if (gameSetUp)
        startBoard();
}

void MyProjectMain::startBoard() {
    if (board || !boardMaker || !runExtras || playback || records.path().empty())
        return;
    const Settings& settings = records.settings();
    if (!settings.isOn(Setting::Board))
        return;
    // Its thread starts with the dives left unsent at earlier starts.
    board = boardMaker(settings.text(Setting::Board), settings.text(Setting::BoardName),
                       records.path());
}

MyProjectMain::~MyProjectMain() {
    WindowLossWatch::onConnectionLost(nullptr);
    // The list goes first, so it never holds a freed object.
    destroyObjects();
    firstMinute.release();
    scene.release();
}

int MyProjectMain::setUpGame() {
    // Every class picture up front (or checked, where it may wait), so no
    // object is ever sized from a missing one.
    if (!(picturesAfterFirstFrame ? ClassPictures::loadForFirstFrame()
                                  : ClassPictures::loadAll())) {
        setupFailed = true;
        return 1;
    }
    if (picturesAfterFirstFrame)
        // In the menu's first idle moment; a mine made before then loads
        // its pictures itself.
        afterFirstFrame([this] {
            if (!ClassPictures::loadRest()) {
                setupFailed = true;
                setExitCode(0);
            }
        });
    if (!additionsChosen)
        applyAdditions(AdditionSettings::from(records.settings()));
    // What the scene is built from: a run's file starts here (a playback's
    // file says where).
    if (playback)
        Random::seed(playback->file().seed);
    recorder.origin(Random::current());
    createObjects();
    ghost = std::make_unique<GhostSubmarine>(this, rules.run());
    rebuildObjectList();
    rules.showHighscore(records.readBest());
    prepareBackground();
    // Sound, bindings and the pad's dead zone, from the settings read once.
    Settings& settings = records.settings();
    sound.setLevels(settings.whole(Setting::MusicVolume), settings.whole(Setting::EffectsVolume));
    sound.open(settings.isOn(Setting::Sound), soundAfterFirstFrame);
    if (soundAfterFirstFrame)
        afterFirstFrame([this] { sound.openDevice(flow.state()); });
    flow.showAdditions();
    inputMap.load(settings.file());
    controls.setDeadZone(settings.number(Setting::PadDeadZone));
    if (Submarine* submarine = scene.submarine())
        submarine->steerBy(steeringSource());
    if (!playback) {
        pad.open();
        takePadLayout();
    }
    // The X server gone mid-run: the record is kept before the process ends.
    WindowLossWatch::onConnectionLost([this] { keepRecordsAtExit(); });
    gameSetUp = true;
    startBoard();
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
    if (!playback && (flow.state() == GameState::Playing || flow.state() == GameState::Paused))
        keepRun("quit");
}

void MyProjectMain::gameStep() {
    // A playback that has played every pass, or is paused, holds its screen.
    if (playback && (playback->finished() || playbackPaused))
        return;
    // Saves that met another program's lock; nothing when none is pending.
    records.retryPending();
    // What the board answered meanwhile, taken without waiting.
    if (board)
        if (std::optional<IBoardClient::Said> said = board->takeSaid()) {
            firstMinute.boardSaid(said->line);
            requestRedraw(true);
        }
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
    // The focus lost since the last step and not given back in the same
    // events pauses a run, as P would.
    if (focusWent && focusAway)
        flow.pauseRun();
    focusWent = false;
    // Time the game spent saving since the previous pass (a slow disk) is
    // neither played nor a stall; a stall (the process stopped, the
    // machine asleep) is not played either, and pauses a run.
    const GameClock::Pass pass =
        clock.pass(getCurrentTime(), records.takeSpentBy(tick), StallBound::fromEnvironment());
    int elapsed = pass.elapsed;
    if (playback)
        playTapePass(elapsed);
    else if (pass.stalled)
        flow.pauseRun();
    // The pass's inputs are all in: the one place a run's tape is written.
    recorder.pass(elapsed, steeringSource()->steering());
    if (flow.state() == GameState::Playing)
        rules.playStep(elapsed);
    if (flow.state() == GameState::Playing && scene.statusBar())
        sound.director().scored(rules.run().points, rules.run().best);
    if (scene.items() && scene.submarine())
        sound.director().step(elapsed, getCurrentTime(), flow.state() == GameState::Playing,
                              scene.items()->torpedo, scene.submarine()->fuelLevel());
    // The burst over: the game-over panel covers the scene now.
    const bool relisted = firstMinute.pass(flow.state(), elapsed, getCurrentTime());
    if (relisted)
        rebuildObjectList();
    updateObjects(elapsed);
    if (flow.state() == GameState::Playing)
        if (const Submarine* sub = scene.submarine())
            recorder.place(rules.run().playTime, static_cast<int>(sub->x + 1.0),
                           static_cast<int>(sub->y + 1.0));
    // A run left from the pause is kept as it is left (leaveRun).
    if (endedThisPass)
        keepRun(*endedThisPass == RunEnding::OutOfFuel ? "out-of-fuel" : "crashed");
    endedThisPass.reset();
    // A stopped clock (a pause, a run's end) moves nothing: the screen stays
    // as drawn and the pass costs next to nothing, unless a key came.
    if (!clock.isFrozen() || elapsed > 0 || keySinceStep)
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
    // A playback's input is its file's.
    if (playback)
        return;
    // A run left alone without the keyboard would go on unsteered.
    const int kept = what & (SDL_APPINPUTFOCUS | SDL_APPACTIVE);
    if (gained) {
        focusAway &= ~kept;
    } else if (kept) {
        focusAway |= kept;
        focusWent = true;
    }
}

void MyProjectMain::onKeyPressed(int key) {
    // A stopped clock's screen is drawn again after any input.
    keySinceStep = true;
    if (playback) {
        // A replay in the window: the play key pauses it, Escape quits.
        const auto action = inputMap.actionOfKey(key);
        if (key == SDLK_ESCAPE || (action && *action == Action::Quit))
            setExitCode(0);
        else if (action && *action == Action::Play)
            playbackPaused = !playbackPaused;
        return;
    }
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
    if (playback)
        return;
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
    if (MainDialogBox* menu = scene.mainDialog())
        menu->showExtras(runExtras);
    // A scene set up afresh (a daily dive) shows the additions' marks again.
    flow.showAdditions();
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
    // The ghost swims behind the submarine, wherever the submarine is listed.
    if (ghostShown && ghost) {
        auto at = std::find(list.begin(), list.end(), scene.submarine());
        if (at != list.end())
            list.insert(at, ghost.get());
    }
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

const ISteering* MyProjectMain::steeringSource() const {
    if (playback)
        return playback.get();
    return &controls;
}

void MyProjectMain::playBack(RunFile file) {
    playback = std::make_unique<RunPlayback>(std::move(file));
    setSoundPlayer(std::make_unique<SilentSoundPlayer>());
    setHighscorePath("");
}

void MyProjectMain::playTapePass(int& elapsed) {
    RunTapeReader::Pass pass;
    if (!playback->next(pass)) {
        elapsed = 0;
        return;
    }
    elapsed = pass.elapsed;
    for (char action : pass.actions) {
        switch (action) {
        case 'P':
            flow.onAction(Action::Play);
            break;
        case 'F':
            flow.onAction(Action::Flare);
            break;
        case 'R':
            flow.onAction(Action::Restart);
            break;
        case 'M':
            flow.onAction(Action::Menu);
            break;
        case 'H':
            flow.onAction(Action::Help);
            break;
        case 'Z':
            flow.pauseRun();
            break;
        case 'D':
            beginDaily(playback->file().seed, playback->file().date);
            break;
        default:
            break;
        }
    }
}

void MyProjectMain::finishPlayback() {
    if (!playback)
        return;
    // A run that ended with the file's last pass is the file's, whatever
    // that pass began after it (R from the pause).
    if (replayed && replayed->passes == playback->file().passes)
        return;
    if (recorder.runUnderWay())
        keepRun(flow.state() == GameState::Playing || flow.state() == GameState::Paused ? "quit"
                                                                                        : "menu");
}

void MyProjectMain::startDaily(const std::string& date) {
    beginDaily(DailyDive::seedOf(date), date);
}

void MyProjectMain::beginDaily(std::uint32_t seed, const std::string& date) {
    Random::seed(seed);
    recorder.origin(seed, date);
    // The record as the menu shows it (a dive before may have shown its day's).
    const int record = std::max(rules.run().best, rules.run().highscore);
    if (flow.state() != GameState::Menu)
        flow.setState(GameState::Menu);
    clock.resume(getCurrentTime());
    createObjects();
    if (Submarine* submarine = scene.submarine())
        submarine->steerBy(steeringSource());
    rules.showHighscore(record);
    // The day's best swims beside the player, unless switched off (never in
    // a playback, which draws nothing of its own).
    ghostShown = false;
    if (ghost && runExtras && !playback && !date.empty() &&
        records.settings().isOn(Setting::Ghost)) {
        ghost->follow(RunFolder(records.path()).bestTrack(date), RunFile::trackMs);
        ghostShown = ghost->hasTrack();
    }
    // The run's figures and the record as a run from the menu has them;
    // the bar then shows the day's best.
    flow.beginRunAfresh();
    dailyDate = date;
    if (board && !playback && !date.empty())
        board->began(date);
    if (!date.empty())
        rules.showOnly(std::max(DailyBest::of(DailyBest::pathBeside(records.path()), date), 0));
}

bool MyProjectMain::takeDailyAction(Action action, GameState state) {
    if (action == Action::Daily && state == GameState::Menu && !playback && runExtras) {
        startDaily(DailyDive::dateAt(std::time(nullptr)));
        return true;
    }
    // The pause's exits leave a dive as its end's R and M do.
    const bool fromPause = state == GameState::Paused && flow.offersPauseExits();
    if (dailyDate.empty() || (state != GameState::GameOver && !fromPause))
        return false;
    if (action == Action::Restart) {
        if (fromPause)
            leaveRun(action);
        startDaily(std::string(dailyDate));
        return true;
    }
    if (action == Action::Menu) {
        // The record again, raised if the dive beat it.
        rules.showHighscore(std::max(rules.run().best, rules.run().highscore));
        dailyDate.clear();
        ghostShown = false;
    }
    return false;
}

void MyProjectMain::leaveRun(Action how) {
    firstMinute.runLeft();
    keepRun(how == Action::Restart ? "restart" : "menu");
}

void MyProjectMain::keepRun(const char* cause) {
    std::optional<RunFile> run = recorder.takeRun();
    if (!run)
        return;
    const RunModel& figures = rules.run();
    run->distance = static_cast<int>(std::trunc(figures.distance));
    run->points = figures.points;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", figures.playTime);
    run->time = text;
    run->cause = cause;
    const Submarine* sub = scene.submarine();
    run->check =
        RunFile::checkOf(figures.distance, figures.points, figures.playTime,
                         sub ? sub->fuelLevel() : 0.0, sub ? sub->x : 0.0, sub ? sub->y : 0.0);
    if (playback) {
        replayed = std::move(run);
        return;
    }
    // A record folder that is missing is told by the record's own save.
    const std::string& record = records.path();
    const std::size_t slash = RunFolder::lastSeparator(record);
    struct stat folder {};
    if (record.empty() ||
        (slash != std::string::npos && stat(record.substr(0, slash).c_str(), &folder) != 0))
        return;
    // The run's file first, then what it adds to the counts and the day's
    // best; none of it waits for another program's lock. One line when it fails.
    std::string why;
    RunFolder runs(record);
    lastRunName = runs.keep(*run, std::time(nullptr), why);
    const bool kept = !lastRunName.empty() &&
                      RunStats::addRun(RunStats::pathBeside(record), figures.coins, why) &&
                      (!run->daily ||
                       DailyBest::keep(DailyBest::pathBeside(record), run->date, run->points, why));
    if (!kept)
        std::fprintf(stderr, "Run not kept in %s: %s\n", runs.path().c_str(), why.c_str());
    if (board && run->daily && !lastRunName.empty())
        board->send(lastRunName);
}

void MyProjectMain::fillRecords() {
    std::vector<std::string> lines;
    char text[160];
    int distance = 0, points = 0;
    std::string time;
    if (!records.path().empty())
        records.readHighscore(distance, points, time);
    std::snprintf(text, sizeof text, "Best run: %d points, %d m, %s", points, distance,
                  time.empty() ? "00:00" : time.substr(0, 12).c_str());
    lines.push_back(text);
    const std::string today = DailyDive::dateAt(std::time(nullptr));
    std::snprintf(text, sizeof text, "Today's daily dive (%s): best %d points", today.c_str(),
                  DailyBest::of(DailyBest::pathBeside(records.path()), today));
    lines.push_back(text);
    const RunStats stats = RunStats::read(RunStats::pathBeside(records.path()));
    std::snprintf(text, sizeof text, "Runs: %d      Coins collected: %lld", stats.runs,
                  stats.coins);
    lines.push_back(text);
    lines.push_back("Last runs:");
    RunFolder folder(records.path());
    const std::vector<std::string> names = folder.names();
    int listed = 0;
    for (auto it = names.rbegin(); it != names.rend() && listed < 7; ++it) {
        RunFile run;
        std::string why;
        if (!folder.load(*it, run, why))
            continue;
        // YYYYMMDD-HHMMSS: the run's end, in UTC.
        const std::string& n = *it;
        std::snprintf(text, sizeof text, "  %s-%s-%s %s:%s  %-5s %4d points %6d m  %s",
                      n.substr(0, 4).c_str(), n.substr(4, 2).c_str(), n.substr(6, 2).c_str(),
                      n.substr(9, 2).c_str(), n.substr(11, 2).c_str(), run.daily ? "daily" : "free",
                      run.points, run.distance, run.cause.c_str());
        lines.push_back(text);
        ++listed;
    }
    if (listed == 0)
        lines.push_back("  none yet");
    scene.recordsDialog()->show(std::move(lines));
}
