// Long random play: a monkey presses and releases every key the game knows,
// with restarts and returns to the menu and passes of varying length, across
// several program sessions that share one highscore log. After every pass the
// display list, the window updates, the ownership of the items, the clock and
// the record are checked.
//
// FATHOMDRIFT_SOAK_MINUTES sets the simulated play time (default 5 minutes).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CrashedDialogBox.h"
#include "Flare.h"
#include "GameHarness.h"
#include "GameObject.h"
#include "GameObjectManager.h"
#include "HelpDialogBox.h"
#include "MainDialogBox.h"
#include "PausedDialogBox.h"
#include "Shark.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "Terrain.h"
#include "Torpedo.h"
#include "Waves.h"
#include "WorldProbe.h"

namespace {

constexpr int kListCapacity = 50;
constexpr int kEscape = SDLK_ESCAPE;

// Every key the game reacts to, Escape aside (it ends a session).
constexpr int kKeys[] = {SDLK_UP, SDLK_DOWN, SDLK_RIGHT, SDLK_LEFT, 'p', 'h', 'm', 'r', 'f'};
constexpr int kKeyCount = sizeof kKeys / sizeof kKeys[0];

double soakMinutes() {
    const char* text = std::getenv("FATHOMDRIFT_SOAK_MINUTES");
    if (!text || !*text)
        return 5.0;
    char* end = nullptr;
    double minutes = std::strtod(text, &end);
    return (end != text && minutes > 0.0) ? minutes : 5.0;
}

// Parallel soaks differ by this number (0 unless FATHOMDRIFT_SOAK_SEED says).
unsigned soakSeed() {
    const char* text = std::getenv("FATHOMDRIFT_SOAK_SEED");
    return text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 0u;
}

struct Totals {
    int sessions = 0;
    long runs = 0;
    long passes = 0;
    long presses = 0;
    long long simulatedMs = 0;
    long crashes = 0;
    long outOfFuel = 0;
    long restarts = 0;
    long backToMenu = 0;
    long logWrites = 0;
    std::map<GameState, long> passesIn;
};

// The log as the game writes it: absent, or exactly four whole lines.
// Returns false (with why) for anything else; points gets the record.
bool readWholeLog(const std::string& path, bool& present, int& points, std::string& why) {
    present = false;
    points = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true;
    present = true;
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            why = "last line without newline";
            return false;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    if (lines.size() != 4) {
        why = "log of " + std::to_string(lines.size()) + " lines";
        return false;
    }
    auto number = [](const std::string& s) {
        if (s.empty())
            return false;
        size_t i = s[0] == '-' ? 1 : 0;
        if (i == s.size())
            return false;
        for (; i < s.size(); ++i)
            if (s[i] < '0' || s[i] > '9')
                return false;
        return true;
    };
    if (lines[0] != "[HIGHSCORE]" || lines[1].rfind("distance=", 0) != 0 ||
        !number(lines[1].substr(9)) || lines[2].rfind("points=", 0) != 0 ||
        !number(lines[2].substr(7)) || lines[3].rfind("time=", 0) != 0) {
        why = "malformed log: " + text;
        return false;
    }
    points = std::stoi(lines[2].substr(7));
    return true;
}

// Chooses the keys for the next pass. Its generator is its own, so the
// game's random sequence is only changed by what the game itself draws.
class Monkey {
  public:
    explicit Monkey(unsigned seed) : rng(seed) {}

    // Pushes this pass's key events; returns the number of presses.
    int act(GameState state, long pass) {
        int presses = 0;
        for (int i = 0; i < kKeyCount; ++i)
            if (heldUntil[i] >= 0 && pass >= heldUntil[i]) {
                harness::pushKeyUp(kKeys[i]);
                heldUntil[i] = -1;
            }
        if (!chance(state == GameState::Playing ? 0.12 : 0.05))
            return presses;
        int i = pick(state);
        if (heldUntil[i] >= 0) {
            harness::pushKeyUp(kKeys[i]);
            heldUntil[i] = -1;
            return presses;
        }
        harness::pushKeyDown(kKeys[i]);
        ++presses;
        // Letters are mostly tapped, arrows held; now and then a letter is
        // held for a while, which must act only once.
        bool arrow = kKeys[i] >= SDLK_UP && kKeys[i] <= SDLK_LEFT;
        int longest = arrow ? 150 : (chance(0.1) ? 80 : 3);
        heldUntil[i] = pass + 1 + uniform(0, longest);
        return presses;
    }

    // Milliseconds for the next pass: mostly short, sometimes none, rarely long.
    int passLength() {
        double roll = uniform01();
        if (roll < 0.01)
            return 0;
        if (roll < 0.015)
            return 500;
        if (roll < 0.03)
            return uniform(41, 200);
        return uniform(1, 40);
    }

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    double uniform01() { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); }
    bool chance(double p) { return uniform01() < p; }

    // Releases whatever is held, e.g. before a session ends.
    void releaseAll() {
        for (int i = 0; i < kKeyCount; ++i)
            if (heldUntil[i] >= 0) {
                harness::pushKeyUp(kKeys[i]);
                heldUntil[i] = -1;
            }
    }

  private:
    // Weights in the order of kKeys, by state: the monkey steers into the
    // ground often, so runs end and restart many times.
    int pick(GameState state) {
        static const std::map<GameState, std::vector<double>> weights = {
            {GameState::Menu, {0.3, 0.3, 0.3, 0.3, 3, 1, 0.3, 0.3, 0.3}},
            {GameState::Playing, {2, 4, 3, 2, 0.3, 0.2, 0.2, 0.2, 1}},
            {GameState::GameOver, {0.3, 0.3, 0.3, 0.3, 0.5, 0.5, 2, 3, 0.5}},
            {GameState::Paused, {0.5, 0.5, 0.5, 0.5, 3, 0.5, 0.5, 0.5, 0.5}},
            {GameState::Help, {0.3, 0.3, 0.3, 0.3, 0.5, 3, 0.3, 0.3, 0.3}},
        };
        const std::vector<double>& w = weights.at(state);
        return std::discrete_distribution<int>(w.begin(), w.end())(rng);
    }

    std::mt19937 rng;
    long heldUntil[kKeyCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// Everything that must hold after any pass; empty when it does.
std::string problems(MyProjectMain& g, const std::vector<SDL_Rect>& windowRects) {
    std::ostringstream out;

    // The display list: within its capacity (less the room the list always
    // kept), no empty entry, nothing twice.
    std::set<DisplayableObject*> listed;
    const auto& list = g.getObjects();
    const int count = static_cast<int>(list.size());
    if (count >= kListCapacity)
        out << "object list reached " << count << " entries of " << kListCapacity << "; ";
    for (int i = 0; i < count; ++i) {
        if (!list[i])
            out << "entry " << i << " is empty; ";
        else if (!listed.insert(list[i]).second)
            out << "entry " << i << " is listed twice; ";
    }

    // Ownership: each item is held in exactly one place by the manager, and
    // no scene object is among them.
    GameObjectManager& m = *inside(g).scene.items();
    std::map<const void*, std::string> owner;
    auto own = [&](const void* p, const std::string& where) {
        if (!p)
            return;
        auto [it, fresh] = owner.emplace(p, where);
        if (!fresh)
            out << "item held by " << it->second << " and " << where << "; ";
    };
    for (size_t i = 0; i < m.currentList.size(); ++i)
        own(m.currentList[i], "currentList");
    for (size_t i = 0; i < m.nextList.size(); ++i)
        own(m.nextList[i], "nextList");
    own(m.torpedo, "torpedo");
    for (const auto& item : inside(g).retired)
        own(item.get(), "retired");
    const std::vector<DisplayableObject*> scene = {
        inside(g).scene.farTerrain(),   inside(g).scene.nearTerrain(),
        inside(g).scene.submarine(),    inside(g).scene.submarine()->flare(),
        inside(g).scene.waves(),        inside(g).scene.shark1(),
        inside(g).scene.shark2(),       inside(g).scene.statusBar(),
        inside(g).scene.mainDialog(),   inside(g).scene.crashedDialog(),
        inside(g).scene.pausedDialog(), inside(g).scene.helpDialog()};
    for (DisplayableObject* s : scene)
        if (owner.count(s))
            out << "scene object held by the manager's " << owner[s] << "; ";

    // Everything listed is alive: a scene object or an item the manager holds.
    std::set<DisplayableObject*> sceneSet(scene.begin(), scene.end());
    for (DisplayableObject* o : listed)
        if (!sceneSet.count(o) && !owner.count(o))
            out << "a listed object belongs to nobody; ";
    // And every item of the two batches is shown: the list never drops one.
    for (const auto* list : {&m.currentList, &m.nextList})
        for (GameObject* item : *list)
            if (item && !listed.count(item))
                out << "an item of a batch is not listed; ";

    // Window updates stay inside the window.
    for (const SDL_Rect& r : windowRects)
        if (r.x < 0 || r.y < 0 || r.w == 0 || r.h == 0 || r.x + r.w > g.getWidth() ||
            r.y + r.h > g.getHeight())
            out << "window update (" << r.x << "," << r.y << " " << r.w << "x" << r.h
                << ") outside the window; ";

    // The clock stands exactly in Paused and GameOver.
    bool stopped = inside(g).flow.state() == GameState::Paused ||
                   inside(g).flow.state() == GameState::GameOver;
    if (inside(g).clock.isFrozen() != stopped)
        out << "clock " << (inside(g).clock.isFrozen() ? "stopped" : "running") << " in state "
            << static_cast<int>(inside(g).flow.state()) << "; ";
    if (g.getExitCode() != -1)
        out << "exit code set without Escape; ";
    return out.str();
}

// One program session: start, play for about sessionMs of game clock, then
// end it and tear down in whatever state the game is in.
void playSession(unsigned seed, const std::string& logPath, long long sessionMs, Monkey& monkey,
                 Totals& totals) {
    bool logPresent = false;
    int logPoints = 0;
    std::string why;
    ASSERT_TRUE(readWholeLog(logPath, logPresent, logPoints, why)) << why;

    GameSession s(seed, logPath);
    ASSERT_EQ(s.startResult, 0);
    MyProjectMain& g = s.game;
    ASSERT_FALSE(g.hasSetupFailed());
    // The record on file is the one the game starts from.
    ASSERT_EQ(inside(g).rules.run().best, logPoints);
    ASSERT_EQ(inside(g).rules.run().highscore, logPoints);

    std::vector<SDL_Rect> rects;
    g.setWindowUpdateObserver(
        [&](int count, const SDL_Rect* r) { rects.insert(rects.end(), r, r + count); });

    ++totals.sessions;
    long long played = 0;
    long pass = 0;
    int highscore = inside(g).rules.run().highscore;
    while (played < sessionMs) {
        GameState before = inside(g).flow.state();
        totals.presses += monkey.act(inside(g).flow.state(), pass);
        int ms = monkey.passLength();
        rects.clear();
        ASSERT_TRUE(s.pass(ms)) << "the loop ended without a quit event";
        played += ms;
        ++pass;
        ++totals.passes;
        ++totals.passesIn[inside(g).flow.state()];

        std::string found = problems(g, rects);
        ASSERT_EQ(found, "") << "session " << totals.sessions << ", pass " << pass;

        if (inside(g).flow.state() != before) {
            if (inside(g).flow.state() == GameState::Playing && before == GameState::Menu)
                ++totals.runs;
            if (inside(g).flow.state() == GameState::Playing && before == GameState::GameOver) {
                ++totals.runs;
                ++totals.restarts;
            }
            if (inside(g).flow.state() == GameState::Menu && before == GameState::GameOver)
                ++totals.backToMenu;
            if (inside(g).flow.state() == GameState::GameOver) {
                std::string title = inside(g).scene.crashedDialog()->shownTitle()
                                        ? inside(g).scene.crashedDialog()->shownTitle()
                                        : "";
                if (title == "OUT OF FUEL")
                    ++totals.outOfFuel;
                else
                    ++totals.crashes;
            }
        }
        // The shown record only ever rises within a session.
        ASSERT_GE(static_cast<unsigned>(inside(g).rules.run().highscore),
                  static_cast<unsigned>(highscore))
            << "session " << totals.sessions << ", pass " << pass;
        highscore = inside(g).rules.run().highscore;

        // Whenever the log changes it is whole, and the record never falls.
        if (inside(g).flow.state() != before && (inside(g).flow.state() == GameState::Paused ||
                                                 inside(g).flow.state() == GameState::GameOver)) {
            bool present = false;
            int points = 0;
            ASSERT_TRUE(readWholeLog(logPath, present, points, why)) << why;
            if (present && (!logPresent || points != logPoints))
                ++totals.logWrites;
            ASSERT_GE(points, logPoints) << "the record on file fell";
            logPresent = present;
            logPoints = points;
        }
    }

    // The session ends by Escape or, every other time, by closing the window;
    // either way the teardown below runs in whatever state the game is in.
    monkey.releaseAll();
    if (totals.sessions % 2 == 1) {
        harness::pushKeyDown(kEscape);
        ++totals.presses;
        ASSERT_TRUE(s.pass(16));
        EXPECT_EQ(g.getExitCode(), 0);
        harness::pushKeyUp(kEscape);
    } else {
        harness::pushQuit();
        EXPECT_FALSE(s.pass(16)) << "closing the window must end the loop";
    }
    totals.simulatedMs += played + 16;
    harness::drainEvents();
    g.setWindowUpdateObserver(nullptr);
    // The safe writer leaves no scratch file behind.
    for (auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(logPath).parent_path()))
        EXPECT_NE(entry.path().string().rfind(logPath + ".tmp", 0), 0u) << entry.path();
}

TEST(Soak, MonkeyPlayKeepsEveryInvariant) {
    const double minutes = soakMinutes();
    const long long target = static_cast<long long>(minutes * 60000.0);
    const std::string logPath = harness::tempPath("soak-highscore.log");
    const unsigned variant = soakSeed();
    Monkey monkey(20261214 + variant);
    Totals totals;
    unsigned seed = 1 + variant * 100000;
    std::printf("soak: seed %u\n", variant);
    while (totals.simulatedMs < target) {
        // Sessions of half a minute to four minutes of game clock.
        long long sessionMs = std::min<long long>(
            monkey.uniform(30000, 240000), std::max<long long>(target - totals.simulatedMs, 1));
        playSession(seed++, logPath, sessionMs, monkey, totals);
        if (HasFatalFailure())
            break;
        // Progress, so a long run shows how far it has come.
        std::printf("soak: session %d ended, %.1f of %.1f simulated minutes, %ld runs\n",
                    totals.sessions, totals.simulatedMs / 60000.0, minutes, totals.runs);
        std::fflush(stdout);
    }

    std::printf("soak: %d sessions, %ld runs (%ld restarts, %ld back to the menu), %ld crashes, "
                "%ld out of fuel, %ld log writes\n",
                totals.sessions, totals.runs, totals.restarts, totals.backToMenu, totals.crashes,
                totals.outOfFuel, totals.logWrites);
    std::printf("soak: %ld passes, %ld key presses, %.1f simulated minutes (%.2f hours)\n",
                totals.passes, totals.presses, totals.simulatedMs / 60000.0,
                totals.simulatedMs / 3600000.0);
    std::printf("soak: passes by state: menu %ld, playing %ld, game over %ld, paused %ld, help "
                "%ld\n",
                totals.passesIn[GameState::Menu], totals.passesIn[GameState::Playing],
                totals.passesIn[GameState::GameOver], totals.passesIn[GameState::Paused],
                totals.passesIn[GameState::Help]);
    if (HasFatalFailure())
        return;

    // The monkey must actually have gone everywhere, or the soak proves little.
    for (GameState state : {GameState::Menu, GameState::Playing, GameState::GameOver,
                            GameState::Paused, GameState::Help})
        EXPECT_GT(totals.passesIn[state], 0) << "state " << static_cast<int>(state);
    EXPECT_GT(totals.restarts, 0);
    EXPECT_GT(totals.backToMenu, 0);
    EXPECT_GT(totals.crashes, 0);
    EXPECT_GE(totals.simulatedMs, target);
}

} // namespace
