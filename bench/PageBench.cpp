// The page's pass in WebAssembly, under node: the replay's scripted minute
// (fixed seed, fixed 16 ms passes) played three times, each Playing pass
// timed and followed by a timed copy of the whole background onto a screen
// of the same layout, the pass's floor. The canvas hand-off is left out (no
// canvas under node); the conversion of the changed parts for it is not.
// Unlike the browser's figures, every run plays the same passes.
#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "AdditionSettings.h"
#include "KeyTimeline.h"
#include "MyProjectMain.h"
#include "Random.h"
#include "RecordingSoundPlayer.h"

namespace {

constexpr int kPassMs = 16;
constexpr int kMinutePasses = 3750;
constexpr int kMinutes = 3;

Uint32 ticks = 1000;
Uint32 clockNow() {
    return ticks;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(v.size() * p))];
}

} // namespace

int main(int argc, char** argv) {
    const char* font = argc == 2 ? argv[1] : "../resources/NotoSans-Regular.ttf";
    BaseEngine::setTickSource(clockNow);
    Random::seed(20240611);
    MyProjectMain g;
    g.setHighscorePath("");
    // Classic: the run and screen the desktop and the page both know.
    g.useAdditions(AdditionSettings::classicOnly());
    g.setSoundPlayer(std::make_unique<RecordingSoundPlayer>());
    if (g.start("Fathomdrift", 1100, 750, font, 20) != 0 || g.hasSetupFailed()) {
        std::fprintf(stderr, "PageBench: the game did not start\n");
        return 2;
    }
    SDL_Event drained;
    while (SDL_PollEvent(&drained)) {
    }
    SDL_Surface* screen = g.getScreen();
    const SDL_PixelFormat* f = screen->format;
    SDL_Surface* copyTarget = SDL_CreateRGBSurface(SDL_SWSURFACE, screen->w, screen->h, 32,
                                                   f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (!copyTarget)
        return 2;
    std::vector<double> playing, copies;
    const KeyTimeline keys = KeyTimeline::replayMinute();
    for (int pass = 0; pass < kMinutes * kMinutePasses; ++pass) {
        keys.forPass(pass % kMinutePasses, KeyTimeline::pushToSdl);
        ticks += kPassMs;
        const GameState before = g.getState();
        const double began = emscripten_get_now();
        g.runPass();
        const double took = (emscripten_get_now() - began) * 1000;
        // The first minute warms the code up.
        if (pass < kMinutePasses || g.getState() != before)
            continue;
        if (before != GameState::Playing)
            continue;
        playing.push_back(took);
        SDL_Rect whole = {0, 0, static_cast<Uint16>(screen->w), static_cast<Uint16>(screen->h)};
        SDL_Rect at = whole;
        const double copyBegan = emscripten_get_now();
        SDL_BlitSurface(g.getBackground(), &whole, copyTarget, &at);
        copies.push_back((emscripten_get_now() - copyBegan) * 1000);
    }
    const double floor = percentile(copies, 0.5);
    std::printf("baseline, whole background copy: median %.1f us (%zu copies)\n", floor,
                copies.size());
    std::printf("Playing pass: median %.1f us (%.2fx), 99th percentile %.1f us (%.2fx) over %zu\n",
                percentile(playing, 0.5), percentile(playing, 0.5) / floor,
                percentile(playing, 0.99), percentile(playing, 0.99) / floor, playing.size());
    SDL_FreeSurface(copyTarget);
    g.shutDown();
    return 0;
}
