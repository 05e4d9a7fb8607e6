// Plays daily dives in a headless session and keeps their run files: the
// board's tests send real recorded play, not files made by hand.
//   BoardRunMaker OUTDIR DATE COUNT
// writes OUTDIR/run-0.fdrun ... each a different dive of DATE (a free run
// with DATE "free"): up for a few passes and ahead for a while (each dive
// apart from its first passes on, so no two are one run), then down into
// the sea floor.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "GameHarness.h"
#include "RunFolder.h"

namespace fs = std::filesystem;

namespace {
void dive(GameSession& s, int k) {
    s.hold(SDLK_UP);
    s.passes(k % 17, 17);
    s.release(SDLK_UP);
    s.pass(17);
    s.passes(20 + 3 * (k / 17), 17);
    s.hold(SDLK_DOWN);
    for (int i = 0; i < 4000 && s.game.getState() == GameState::Playing; ++i)
        s.pass(16 + i % 2);
    s.release(SDLK_DOWN);
    s.pass(17);
}
} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: BoardRunMaker OUTDIR DATE COUNT\n");
        return 64;
    }
    const fs::path out = argv[1];
    const std::string date = argv[2];
    const int count = std::atoi(argv[3]);
    fs::create_directories(out);
    const fs::path home = out / "home";
    fs::remove_all(home);
    fs::create_directories(home);
    const std::string record = (home / "highscore.log").string();
    {
        GameSession s(1u, record);
        if (s.startResult != 0)
            return 1;
        s.passes(5);
        for (int k = 0; k < count; ++k) {
            if (date == "free")
                s.tap(SDLK_p);
            else
                s.game.startDaily(date);
            s.pass();
            dive(s, k);
            // Back to the menu for the next one.
            s.tap(SDLK_m);
            const auto names = RunFolder(record).names();
            if (names.empty()) {
                std::fprintf(stderr, "BoardRunMaker: dive %d left no run file\n", k);
                return 1;
            }
            fs::copy_file(home / "runs" / names.back(),
                          out / ("run-" + std::to_string(k) + ".fdrun"),
                          fs::copy_options::overwrite_existing);
        }
    }
    fs::remove_all(home);
    return 0;
}
