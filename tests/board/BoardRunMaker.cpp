// Plays daily dives in headless sessions and keeps their run files: the
// board's tests send real recorded play, not files made by hand.
//   BoardRunMaker OUTDIR DATE COUNT [MINUTES]
// writes OUTDIR/run-0.fdrun ... each a different dive of DATE (a free run
// with DATE "free"): some passes ahead, then down into the sea floor (with
// MINUTES, that long of steering up and down before).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "GameHarness.h"
#include "RunFolder.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: BoardRunMaker OUTDIR DATE COUNT [MINUTES]\n");
        return 64;
    }
    const fs::path out = argv[1];
    const std::string date = argv[2];
    const int count = std::atoi(argv[3]);
    const double minutes = argc > 4 ? std::atof(argv[4]) : 0.0;
    fs::create_directories(out);
    for (int k = 0; k < count; ++k) {
        const fs::path home = out / ("home-" + std::to_string(k));
        fs::remove_all(home);
        fs::create_directories(home);
        {
            GameSession s(1u + static_cast<unsigned>(k), (home / "highscore.log").string());
            if (s.startResult != 0)
                return 1;
            s.passes(5 + k);
            if (date == "free")
                s.tap(SDLK_p);
            else
                s.game.startDaily(date);
            s.pass();
            // Ahead for a while, weaving for the minutes asked, then down.
            const int weave = static_cast<int>(minutes * 60 * 60);
            for (int i = 0; i < weave && s.game.getState() == GameState::Playing; ++i) {
                if (i % 40 == 0)
                    s.hold(i % 80 ? SDLK_UP : SDLK_DOWN);
                if (i % 40 == 20) {
                    s.release(SDLK_UP);
                    s.release(SDLK_DOWN);
                }
                s.pass(16 + i % 3 / 2);
            }
            s.passes(20 + 3 * k, 17);
            s.hold(SDLK_DOWN);
            for (int i = 0; i < 4000 && s.game.getState() == GameState::Playing; ++i)
                s.pass(16 + i % 2);
            s.release(SDLK_DOWN);
            s.pass(17);
        }
        const auto names = RunFolder((home / "highscore.log").string()).names();
        if (names.empty()) {
            std::fprintf(stderr, "BoardRunMaker: dive %d left no run file\n", k);
            return 1;
        }
        fs::copy_file(home / "runs" / names.back(), out / ("run-" + std::to_string(k) + ".fdrun"),
                      fs::copy_options::overwrite_existing);
        fs::remove_all(home);
    }
    return 0;
}
