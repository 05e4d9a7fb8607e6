// A short scripted session through every state of the game on the dummy
// video driver, for memcheck: menu, help, a run with a flare and a point,
// pause (the record is written), resume, a crash, restart, a second crash,
// back to the menu, a new run, Escape, and the teardown. Exits non-zero if a
// state was not reached, so the memcheck run proves it went everywhere.
#include <cstdio>
#include <set>

#include "GameHarness.h"
#include "StatusBar.h"

namespace {

constexpr int kPassMs = 30;

bool diveUntilOver(GameSession& s, std::set<GameState>& seen) {
    s.hold(SDLK_DOWN);
    for (int i = 0; i < 600 && inside(s.game).flow.state() != GameState::GameOver; ++i) {
        s.pass(kPassMs);
        seen.insert(inside(s.game).flow.state());
    }
    s.release(SDLK_DOWN);
    s.pass(kPassMs);
    return inside(s.game).flow.state() == GameState::GameOver;
}

int play() {
    GameSession s(7, harness::tempPath("memcheck-highscore.log"));
    if (s.startResult != 0 || s.game.hasSetupFailed()) {
        std::fprintf(stderr, "session: start-up failed\n");
        return 1;
    }
    std::set<GameState> seen{inside(s.game).flow.state()};
    auto passes = [&](int n) {
        for (int i = 0; i < n; ++i) {
            s.pass(kPassMs);
            seen.insert(inside(s.game).flow.state());
        }
    };
    auto tap = [&](int key) {
        s.tap(key, kPassMs);
        seen.insert(inside(s.game).flow.state());
    };

    passes(10);
    tap('h');
    passes(10);
    tap('h');
    passes(5);
    tap('p');
    s.hold(SDLK_RIGHT);
    passes(100);
    tap('f');
    passes(120);
    s.release(SDLK_RIGHT);
    tap('p');
    passes(5);
    tap('p');
    passes(5);
    bool firstCrash = diveUntilOver(s, seen);
    passes(5);
    tap('r');
    passes(40);
    bool secondCrash = diveUntilOver(s, seen);
    tap('m');
    passes(10);
    tap('p');
    passes(20);
    harness::pushKeyDown(SDLK_ESCAPE);
    s.pass(kPassMs);

    bool ok = firstCrash && secondCrash && seen.size() == 5 && s.game.getExitCode() == 0;
    std::printf("session: %zu of 5 states, crashes %d/%d, exit code %d, highscore %d\n",
                seen.size(), firstCrash, secondCrash, s.game.getExitCode(),
                inside(s.game).rules.run().highscore);
    return ok ? 0 : 1;
}

} // namespace

int main() {
    return play();
}
