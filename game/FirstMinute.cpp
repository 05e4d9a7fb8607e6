/*
 * Runs the aids laid over a dive: prompts, torpedo warning, score pops, the crash burst and the
 * extra lines on the end, pause and help panels. build creates these objects, and adjustList puts
 * those that fit the game's state and the settings into the engine's draw list. Between runBegan
 * and runEnded or runLeft, pass looks at the sea on every step, feeds the prompt coach and moves
 * the burst along. burstListed ties the two sides together: while it is set the burst is listed in
 * place of the game-over panel.
 */
#include "FirstMinute.h"

#include <algorithm>
#include <cstdio>

#include "BaseEngine.h"
#include "CrashBurst.h"
#include "CrashedDialogBox.h"
#include "Flare.h"
#include "GameConfig.h"
#include "GameObjectManager.h"
#include "HelpDialogBox.h"
#include "HelpTipsBox.h"
#include "ISteering.h"
#include "PanelLines.h"
#include "PausedDialogBox.h"
#include "PromptBanner.h"
#include "RisingMine.h"
#include "RunModel.h"
#include "Scene.h"
#include "ScorePops.h"
#include "StateTable.h"
#include "Submarine.h"
#include "Torpedo.h"
#include "TorpedoWarning.h"

namespace {
using Prompt = PromptCoach::Prompt;
using Line = PanelLines::Line;
constexpr Uint32 recordColour = 0xFFD75E;
constexpr int tipsHeight = 110;
// A rising mine counts as left behind while its right edge is this close
// behind the submarine.
constexpr int passedWindow = 80;
// A coin's "+1" starts above it, clear of the submarine that took it.
constexpr int coinPopAbove = 26;

// A missing object gives an empty rectangle at 0,0, which lets build work without a scene.
SDL_Rect rectOf(const DisplayableObject* object) {
    SDL_Rect at{0, 0, 0, 0};
    if (object)
        object->getUpdateRect(&at);
    return at;
}

const char* causeName(CrashCause cause) {
    switch (cause) {
    case CrashCause::SeaFloor:
        return "the sea floor";
    case CrashCause::Mine:
        return "a mine";
    case CrashCause::Torpedo:
        return "the torpedo";
    case CrashCause::None:
        break;
    }
    // Null means there is nothing to name, and runEnded then leaves the cause line out.
    return nullptr;
}
} // namespace

FirstMinute::FirstMinute() = default;

FirstMinute::~FirstMinute() = default;

// May come before or after build: the settings are kept for objects made later, and keepStill
// passes them to those already there.
void FirstMinute::configure(const AdditionSettings& settings) {
    chosen = settings;
    coach.learn(settings.promptsLearnt);
    keepStill();
}

void FirstMinute::keepStill() {
    if (popsObject)
        popsObject->keepStill(chosen.reducedMotion);
    if (warningObject)
        warningObject->keepStill(chosen.reducedMotion);
}

// The raw pointers are only views of what owned holds, so they are nulled before it is emptied.
// crashedPanel belongs to the scene and is only forgotten here.
void FirstMinute::release() {
    bannerObject = nullptr;
    warningObject = nullptr;
    burstObject = nullptr;
    popsObject = nullptr;
    endObject = nullptr;
    pauseObject = nullptr;
    tipsObject = nullptr;
    crashedPanel = nullptr;
    burstListed = false;
    owned.clear();
}

void FirstMinute::build(BaseEngine& engine) {
    // Building again starts from nothing, so no view of an earlier set remains.
    release();
    auto own = [this](auto object) {
        // Taken before the move, which leaves object empty. The caller gets the concrete type
        // while owned keeps the object alive.
        auto* view = object.get();
        owned.push_back(std::move(object));
        return view;
    };
    bannerObject = own(std::make_unique<PromptBanner>(&engine));
    warningObject = own(std::make_unique<TorpedoWarning>(&engine));
    burstObject = own(std::make_unique<CrashBurst>(&engine));
    popsObject = own(std::make_unique<ScorePops>(&engine));
    Scene* scene = wired.scene;
    crashedPanel = scene ? scene->crashedDialog() : nullptr;
    // The panels' places are read once, here, so the scene's dialogs must already be where they
    // belong.
    endObject = own(std::make_unique<PanelLines>(&engine, rectOf(crashedPanel)));
    pauseObject =
        own(std::make_unique<PanelLines>(&engine, rectOf(scene ? scene->pausedDialog() : nullptr)));
    const SDL_Rect help = rectOf(scene ? scene->helpDialog() : nullptr);
    // Placed 10 pixels below the help panel.
    tipsObject = own(std::make_unique<HelpTipsBox>(&engine, config::panel::helpWidth, tipsHeight,
                                                   config::panel::colour, help.y + help.h + 10));
    tipsObject->takeTextFrom(wired.text);
    // The new objects have not yet heard the reduced-motion setting.
    keepStill();
}

// Changes only the list, according to the state's extras column in StateTable. Before build the
// list is left as it is.
void FirstMinute::adjustList(std::vector<DisplayableObject*>& list, GameState state) const {
    if (owned.empty())
        return;
    const bool feedback = chosen.feedbackOn();
    // Within the engine's bound, as the scene's own list is.
    const auto add = [&list](DisplayableObject* object) {
        // Once the list holds maxObjects - 1 entries further additions are dropped, so what is
        // added first has the better chance.
        if (static_cast<int>(list.size()) < config::window::maxObjects - 1)
            list.push_back(object);
    };
    switch (StateTable::row(state).extras) {
    case Extras::RunAids:
        if (chosen.warningOn())
            add(warningObject);
        if (feedback)
            add(popsObject);
        if (chosen.promptsOn())
            add(bannerObject);
        break;
    case Extras::RunEnd:
        // With feedback off the game-over panel stays listed, without extra lines.
        if (!feedback)
            break;
        if (burstListed) {
            // The burst first; the panel covers the scene once it is over.
            std::erase(list, crashedPanel);
            add(burstObject);
        } else {
            add(endObject);
        }
        break;
    case Extras::PauseExits:
        if (feedback)
            add(pauseObject);
        break;
    case Extras::HelpTips:
        if (feedback)
            add(tipsObject);
        break;
    case Extras::None:
        break;
    }
}

void FirstMinute::runBegan(int best) {
    // A fresh coach forgets what was learnt, so every prompt can come again in this run.
    if (chosen.prompts == AdditionSettings::Prompts::Always)
        coach = PromptCoach{};
    // Three things must hold: no points on record yet, fewer prompted runs than the limit, and at
    // least one prompt not yet retired.
    const bool firstRuns = chosen.prompts == AdditionSettings::Prompts::FirstRuns && best <= 0 &&
                           chosen.promptRuns < AdditionSettings::promptRunLimit &&
                           !coach.allRetired();
    promptsActive =
        chosen.promptsOn() && (chosen.prompts == AdditionSettings::Prompts::Always || firstRuns);
    if (promptsActive && chosen.prompts == AdditionSettings::Prompts::FirstRuns) {
        // Counted and saved as the run begins, so a run that is abandoned counts as well.
        ++chosen.promptRuns;
        if (wired.savePromptRuns)
            wired.savePromptRuns(chosen.promptRuns);
    }
    coach.beginRun(promptsActive);
    Submarine* sub = wired.scene ? wired.scene->submarine() : nullptr;
    // The starting level for pass's comparison; a value left from the last run could look like a
    // fuel can taken.
    lastFuel = sub ? sub->fuelLevel() : config::submarine::fullTank;
    passedMine = nullptr;
    if (popsObject)
        popsObject->clear();
    if (burstObject)
        burstObject->stop();
    burstListed = false;
    if (bannerObject)
        bannerObject->hide();
}

// best has to be the best from before this run: if it already included run.points, a new best
// would never be announced. Prompts and pops are cleared even when feedback is off.
void FirstMinute::runEnded(RunEnding ending, CrashCause cause, const RunModel& run, int best,
                           int now) {
    coach.endRun();
    if (bannerObject)
        bannerObject->hide();
    if (popsObject)
        popsObject->clear();
    // build makes burstObject together with endObject, so this check also covers the uses of
    // burstObject below.
    if (!chosen.feedbackOn() || !endObject)
        return;
    std::vector<Line> lines;
    // Only a crash has a cause to name; running out of fuel shows the points line alone.
    const char* hit = ending == RunEnding::Crashed ? causeName(cause) : nullptr;
    if (hit)
        lines.push_back({186, std::string("Cause: ") + hit, config::fontSize::label});
    char text[96];
    // Equalling the best is not a new one: 500 against 500 shows "This run: 500, the best: 500".
    if (run.points > best) {
        std::snprintf(text, sizeof text, "New best: %d (the best was %d)", run.points, best);
        lines.push_back(
            {212, text, config::fontSize::label, PanelLines::Align::Centre, recordColour});
    } else {
        std::snprintf(text, sizeof text, "This run: %d, the best: %d", run.points, best);
        lines.push_back({212, text, config::fontSize::label});
    }
    // Replaces the whole set, including a board line from an earlier run, so boardSaid has to come
    // after this.
    endObject->setLines(std::move(lines));

    Submarine* sub = wired.scene ? wired.scene->submarine() : nullptr;
    if (ending == RunEnding::Crashed && sub) {
        // A repeated call while the burst is listed must not start it afresh.
        if (!burstListed)
            burstObject->start(sub->centreX(), sub->centreY(), now, chosen.reducedMotion);
        burstObject->advanceTo(now);
        burstListed = true;
    } else {
        // Out of fuel, also after a crash in the same step: nothing bursts.
        burstObject->stop();
        burstListed = false;
    }
}

void FirstMinute::boardSaid(const std::string& line) {
    if (!chosen.feedbackOn() || !endObject)
        return;
    // Under the panel's keys, across its width.
    constexpr int boardDy = 271;
    // Works on a copy: the line at the board's height is taken out and the new one added, so a
    // later message replaces the earlier one while the cause and points lines stay.
    std::vector<Line> lines = endObject->lines();
    std::erase_if(lines, [](const Line& l) { return l.dy == boardDy; });
    lines.push_back({boardDy, line, config::fontSize::body});
    endObject->setLines(std::move(lines));
}

// For a run left without an ending: the coach stops and its banner goes, but no end lines are
// made.
void FirstMinute::runLeft() {
    coach.endRun();
    if (bannerObject)
        bannerObject->hide();
}

void FirstMinute::coinTaken(int x, int y) {
    // Smaller y is higher up on the screen.
    if (chosen.feedbackOn() && popsObject)
        popsObject->add(ScorePops::Kind::Coin, x, y - coinPopAbove);
}

void FirstMinute::milestoneReached() {
    Submarine* sub = wired.scene ? wired.scene->submarine() : nullptr;
    // The pop is placed by the submarine, so without one there is none.
    if (chosen.feedbackOn() && popsObject && sub)
        popsObject->add(ScorePops::Kind::Distance, sub->centreX(), sub->getY() - 4);
}

void FirstMinute::pinged() {
    if (warningObject)
        warningObject->pulse();
}

// Gathers what the coach needs to know about the sea. Without a submarine the defaults are
// returned, and without items only the fuel is filled in.
PromptCoach::Situation FirstMinute::look() const {
    PromptCoach::Situation now;
    Scene* scene = wired.scene;
    Submarine* sub = scene ? scene->submarine() : nullptr;
    if (!sub)
        return now;
    now.fuel = sub->fuelLevel();
    GameObjectManager* items = scene->items();
    if (!items)
        return now;
    // Behind means that the torpedo's right edge is left of the submarine's centre: one 40 wide at
    // x 100 ends at 140 and is behind a centre at 200. A torpedo with another target does not
    // count.
    if (const Torpedo* torpedo = items->torpedo)
        now.torpedoBehind = torpedo->visible && torpedo->target == sub &&
                            torpedo->x + Torpedo::image.width() < sub->centreX();
    const int width = sub->engine ? sub->engine->getWidth() : config::window::width;
    items->forEachList([&](GameObject* const* list, int count) {
        for (int i = 0; i < count; ++i) {
            // The lists mix kinds of objects; the cast gives null for those that are not rising
            // mines.
            const auto* mine = dynamic_cast<const RisingMine*>(list[i]);
            // Ahead covers mines already inside the window whose right edge has not yet fallen
            // behind the submarine's x, so one level with it still counts.
            if (mine && mine->visible && mine->getX() < width &&
                mine->getX() + NavalMine::mineImage.width() >= sub->x)
                now.risingMineAhead = true;
        }
    });
    return now;
}

// One step of the aids. elapsed feeds the coach and now drives the burst. True comes back on the
// one pass where the burst ends, when adjustList goes over from the burst to the panel.
bool FirstMinute::pass(GameState state, int elapsed, int now) {
    Scene* scene = wired.scene;
    Submarine* sub = scene ? scene->submarine() : nullptr;
    GameObjectManager* items = scene ? scene->items() : nullptr;
    if (warningObject) {
        // Outside play, or with the warning switched off, it is given no torpedo to follow.
        const bool follow = state == GameState::Playing && chosen.warningOn() && items && sub;
        warningObject->follow(follow ? items->torpedo : nullptr, sub ? sub->flare() : nullptr);
    }
    if (state == GameState::Playing && sub && items) {
        PromptCoach::Deeds done;
        if (wired.steering) {
            const Steering held = wired.steering->steering();
            done.steered = held.x != 0.0 || held.y != 0.0;
        }
        done.flareReleased = flareThisPass;
        // Burning only lowers the level, so a clear rise since the last pass is a can: 40 to 55
        // counts, 40 to 40.3 does not. lastFuel may be updated only after this comparison.
        done.fuelTaken = sub->fuelLevel() > lastFuel + 0.5;
        lastFuel = sub->fuelLevel();
        items->forEachList([&](GameObject* const* list, int count) {
            for (int i = 0; i < count; ++i) {
                const auto* mine = dynamic_cast<const RisingMine*>(list[i]);
                if (!mine || !mine->visible)
                    continue;
                // With the submarine at x 300, a right edge from 221 to 299 counts as passed. At
                // 300 look still calls the mine ahead, and at 220 it is too far back.
                const int right = mine->getX() + NavalMine::mineImage.width();
                if (right < sub->x && right > sub->x - passedWindow)
                    done.minePassed = true;
            }
        });
        // Both are noted before the step, which may retire prompts, so that a change can be told
        // afterwards and saved once.
        const bool wasAll = coach.allRetired();
        const int learntBefore = coach.learnt();
        const Prompt shown = coach.step(elapsed, look(), done);
        // What the player has done stays learnt in later program runs too.
        if (promptsActive && chosen.prompts == AdditionSettings::Prompts::FirstRuns &&
            coach.learnt() != learntBefore && wired.saveLearnt)
            wired.saveLearnt(coach.learnt());
        if (bannerObject) {
            if (shown == Prompt::None)
                bannerObject->hide();
            else
                bannerObject->show(promptText(shown));
        }
        // Everything learnt: no prompts on later runs either.
        if (!wasAll && coach.allRetired() && promptsActive &&
            chosen.prompts == AdditionSettings::Prompts::FirstRuns &&
            chosen.promptRuns < AdditionSettings::promptRunLimit) {
            // runBegan compares this count with the limit, so the raised value is what keeps later
            // runs without prompts.
            chosen.promptRuns = AdditionSettings::promptRunLimit;
            if (wired.savePromptRuns)
                wired.savePromptRuns(chosen.promptRuns);
        }
    } else if (bannerObject) {
        // The coach is not stepped here, so no prompt time passes while the game is paused.
        bannerObject->hide();
    }
    if (StateTable::row(state).extras == Extras::PauseExits && pauseObject && chosen.feedbackOn()) {
        // Spelt from the bindings, placed as the game-over panel places its own.
        const int bottom = rectOf(wired.scene ? wired.scene->pausedDialog() : nullptr).h - 50;
        // Set anew on each pass, so a changed binding shows at the next one. Without a label
        // source the plain letters stand in.
        const std::string restart = wired.label ? wired.label(Action::Restart) : "R";
        const std::string menu = wired.label ? wired.label(Action::Menu) : "M";
        pauseObject->setLines(
            {{bottom, restart + " = Restart", config::fontSize::label, PanelLines::Align::Left},
             {bottom, menu + " = Menu", config::fontSize::label, PanelLines::Align::Right}});
    }
    // Cleared in every state, so a flare counts for one pass only and cannot carry over from a
    // pause into play.
    flareThisPass = false;
    if (burstObject)
        burstObject->advanceTo(now);
    // Checked after advancing. Unlisting the burst here means the condition cannot hold again
    // until another crash.
    if (burstListed && burstObject && !burstObject->isBursting(now)) {
        burstListed = false;
        burstObject->stop();
        return true;
    }
    return false;
}

// Goes by the time given, so it can turn false before pass has unlisted the burst.
bool FirstMinute::isAnimating(int now) const {
    return burstListed && burstObject && burstObject->isBursting(now);
}

std::string FirstMinute::promptText(Prompt prompt) const {
    auto label = [this](Action action) {
        return wired.label ? wired.label(action) : std::string();
    };
    switch (prompt) {
    case Prompt::Steer: {
        if (touch)
            return "Drag on the sea to steer: the submarine drifts, so steer early";
        const std::string up = label(Action::Up), down = label(Action::Down),
                          left = label(Action::Left), right = label(Action::Right);
        // The short wording fits only when all four labels are the arrow keys. With just up moved
        // to W the text names each key: "Hold W, DOWN, LEFT and RIGHT to steer".
        if (up == "UP" && down == "DOWN" && left == "LEFT" && right == "RIGHT")
            return "Hold the arrow keys to steer: the submarine drifts, so steer early";
        return "Hold " + up + ", " + down + ", " + left + " and " + right +
               " to steer: the submarine drifts";
    }
    case Prompt::Fuel:
        return "Fuel burns away: watch the gauge, top right, and take the fuel cans";
    case Prompt::Torpedo:
        if (touch)
            return "Torpedo behind you! Tap Flare, then steer away: it follows the flare";
        return "Torpedo behind you! Press " + label(Action::Flare) +
               ", then steer away: it follows the flare";
    case Prompt::Mines:
        return "Mines rise from below as you pass: keep clear of them";
    case Prompt::None:
        break;
    }
    // Reached for None, which pass answers by hiding the banner instead of asking for a text.
    return std::string();
}
