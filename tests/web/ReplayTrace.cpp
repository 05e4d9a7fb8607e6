// The deterministic replay, built for the desktop and for the page (run under
// node): a fixed seed, the replay's key timeline and fixed pass times. It
// prints one digest of every pass's state, distance, points, time, fuel and
// the position of every listed object, the final values, and checksums of
// the final screen; the desktop and the page must print the same lines.
// With --expect FILE it compares its lines with those in FILE.
#include <SDL.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AdditionSettings.h"
#include "DisplayableObject.h"
#include "GameObject.h"
#include "GameProbe.h"
#include "KeyTimeline.h"
#include "MyProjectMain.h"
#include "Random.h"
#include "RecordingSoundPlayer.h"
#include "StatusBar.h"
#include "Submarine.h"
#include "WorldProbe.h"

namespace {

constexpr int kPassMs = 16;
constexpr int kPasses = 3750;

Uint32 ticks = 1000;
Uint32 clockNow() {
    return ticks;
}

struct Digest {
    std::uint64_t h = 1469598103934665603ULL;
    void add(const std::string& text) {
        for (unsigned char c : text) {
            h ^= c;
            h *= 1099511628211ULL;
        }
    }
};

// FNV-1a over the colour bytes of the screen outside the places where text
// is drawn: the status bar and the dialog panels. The page rasterises text
// with another library, so only those places may differ.
std::uint64_t screenWithoutText(SDL_Surface* s) {
    const int statusBar = 40;
    const int panelLeft = (1100 - 650) / 2, panelTop = (750 - 420) / 2;
    std::uint64_t h = 1469598103934665603ULL;
    for (int y = statusBar; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            if (x >= panelLeft && x < panelLeft + 650 && y >= panelTop && y < panelTop + 420)
                continue;
            const Uint32 p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                             y * s->pitch)[x] &
                             0x00FFFFFFu;
            for (int b = 0; b < 3; ++b) {
                h ^= (p >> (8 * b)) & 0xFF;
                h *= 1099511628211ULL;
            }
        }
    return h;
}

std::string passLine(int pass, MyProjectMain& g) {
    std::ostringstream line;
    char text[256];
    std::snprintf(text, sizeof text, "%d %d %.17g %d %.17g %.17g %.17g %.17g", pass,
                  static_cast<int>(inside(g).flow.state()), inside(g).rules.run().distance,
                  inside(g).rules.run().points, inside(g).rules.run().playTime,
                  inside(*inside(g).scene.submarine()).fuel, inside(g).scene.submarine()->x,
                  inside(g).scene.submarine()->y);
    line << text;
    for (DisplayableObject* o : g.getObjects()) {
        if (auto* item = dynamic_cast<GameObject*>(o)) {
            std::snprintf(text, sizeof text, " %d:%.17g,%.17g", static_cast<int>(item->kind),
                          item->x, item->y);
        } else {
            std::snprintf(text, sizeof text, " %d,%d", o->currentScreenX, o->currentScreenY);
        }
        line << text;
    }
    return line.str();
}

} // namespace

int main(int argc, char** argv) {
    const char* expect = argc == 3 && std::strcmp(argv[1], "--expect") == 0 ? argv[2] : nullptr;
    const char* font = argc == 2 ? argv[1] : "../resources/NotoSans-Regular.ttf";
#if !defined(__EMSCRIPTEN__)
    // The expected lines hold the screen's checksum, of SDL 1.2.15's bytes.
    if (expect && SDL_Linked_Version()->patch >= 50) {
        std::printf("SKIP: needs the classic SDL 1.2.15 (this is sdl12-compat): the trace's "
                    "screen checksums are of its bytes\n");
        return 77;
    }
#endif
    BaseEngine::setTickSource(clockNow);
    Random::seed(20240611);
    std::vector<std::string> lines;
    {
        MyProjectMain g;
        g.setHighscorePath("");
        // Classic: the run and screen the desktop and the page both know.
        g.useAdditions(AdditionSettings::classicOnly());
        g.setSoundPlayer(std::make_unique<RecordingSoundPlayer>());
        if (g.start("Fathomdrift", 1100, 750, font, 20) != 0 || g.hasSetupFailed()) {
            std::fprintf(stderr, "ReplayTrace: the game did not start\n");
            return 2;
        }
        SDL_Event drained;
        while (SDL_PollEvent(&drained)) {
        }
        Digest passes;
        const KeyTimeline keys = KeyTimeline::replayMinute();
        for (int pass = 0; pass < kPasses; ++pass) {
            keys.forPass(pass, KeyTimeline::pushToSdl);
            ticks += kPassMs;
            g.runPass();
            passes.add(passLine(pass, g));
            passes.add("\n");
        }
        char text[256];
        std::snprintf(text, sizeof text, "passes %d digest %016" PRIX64, kPasses, passes.h);
        lines.push_back(text);
        lines.push_back("final " + passLine(kPasses, g).substr(0, 200));
        std::snprintf(text, sizeof text, "screen outside the texts %016" PRIX64,
                      screenWithoutText(g.getScreen()));
        lines.push_back(text);
        g.shutDown();
    }
    bool same = true;
    std::vector<std::string> expected;
    if (expect) {
        std::ifstream in(expect);
        for (std::string l; std::getline(in, l);)
            if (!l.empty() && l[0] != '#')
                expected.push_back(l);
        same = expected == lines;
    }
    for (const std::string& l : lines)
        std::printf("%s\n", l.c_str());
    if (expect && !same) {
        std::printf("FAIL: differs from %s, which holds:\n", expect);
        for (const std::string& l : expected)
            std::printf("%s\n", l.c_str());
        return 1;
    }
    return 0;
}
