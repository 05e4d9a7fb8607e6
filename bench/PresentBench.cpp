// What showing the playfield scaled costs, per pass, as multiples of one
// copy of the whole window at that size (the memory-bandwidth floor of a
// frame there). The changed rectangles are those of real passes of a run,
// recorded from the game on the dummy video driver; the presenter scales
// them from a playfield of real pictures into a window-sized surface.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "GameHarness.h"
#include "Presenter.h"

namespace {

double threadNanos() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

using Pass = std::vector<SDL_Rect>;

// A run's passes: the menu, then play with the submarine steered.
std::vector<Pass> recordPasses(std::vector<Uint32>& picture) {
    std::vector<Pass> passes;
    GameSession s(3);
    s.game.setWindowUpdateObserver(
        [&](int count, const SDL_Rect* rects) { passes.emplace_back(rects, rects + count); });
    s.passes(30);
    s.tap(SDLK_p);
    s.hold(SDLK_UP);
    s.passes(40);
    s.release(SDLK_UP);
    s.hold(SDLK_RIGHT);
    s.passes(300);
    SDL_Surface* screen = s.game.getScreen();
    picture.resize(static_cast<size_t>(screen->w) * screen->h);
    for (int y = 0; y < screen->h; ++y)
        std::memcpy(&picture[static_cast<size_t>(y) * screen->w],
                    static_cast<Uint8*>(screen->pixels) + y * screen->pitch,
                    static_cast<size_t>(screen->w) * 4);
    // Only the play passes: the menu's whole redraws are not the steady cost.
    passes.erase(passes.begin(), passes.begin() + 40);
    return passes;
}

SDL_Surface* make(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
}

// Nanoseconds per call of f, over at least 0.3 s of this thread's time.
template <typename F> double timeIt(F f) {
    int rounds = 0;
    const double start = threadNanos();
    double now = start;
    do {
        f();
        ++rounds;
        now = threadNanos();
    } while (now - start < 3e8);
    return (now - start) / rounds;
}

} // namespace

int main() {
    std::vector<Uint32> picture;
    const std::vector<Pass> passes = recordPasses(picture);
    size_t rects = 0, area = 0;
    for (const Pass& p : passes)
        for (const SDL_Rect& r : p) {
            ++rects;
            area += static_cast<size_t>(r.w) * r.h;
        }
    std::printf("passes recorded: %zu, %.1f rectangles and %.0f%% of the playfield a pass\n",
                passes.size(), static_cast<double>(rects) / passes.size(),
                100.0 * area / passes.size() / (1100.0 * 750.0));

    SDL_Surface* field = make(1100, 750);
    for (int y = 0; y < 750; ++y)
        std::memcpy(static_cast<Uint8*>(field->pixels) + y * field->pitch, &picture[y * 1100],
                    1100 * 4);
    std::printf("%-11s %-9s %12s %12s %12s %10s %10s\n", "window", "scale", "copy (us)",
                "pass (us)", "whole (us)", "pass/copy", "whole/copy");
    const struct { int w, h; } sizes[] = {{1100, 750}, {1920, 1080}, {2200, 1500}, {3840, 2160}};
    for (const auto& size : sizes) {
        SDL_Surface* window = make(size.w, size.h);
        SDL_Surface* copy = make(size.w, size.h);
        Presenter presenter(1100, 750);
        presenter.attach(field, window);
        const double copyNs = timeIt([&] { SDL_BlitSurface(copy, nullptr, window, nullptr); });
        size_t next = 0;
        const double passNs = timeIt([&] {
            const Pass& p = passes[next++ % passes.size()];
            presenter.present(static_cast<int>(p.size()), p.data());
        });
        const double wholeNs = timeIt([&] { presenter.presentWhole(); });
        const SDL_Rect a = presenter.area();
        char scale[16];
        std::snprintf(scale, sizeof scale, "%.3g%s", a.w / 1100.0,
                      a.w % 1100 == 0 ? " (nn)" : " (bl)");
        std::printf("%4dx%-6d %-9s %12.0f %12.0f %12.0f %10.2f %10.2f\n", size.w, size.h, scale,
                    copyNs / 1e3, passNs / 1e3, wholeNs / 1e3, passNs / copyNs, wholeNs / copyNs);
        SDL_FreeSurface(copy);
        SDL_FreeSurface(window);
    }
    SDL_FreeSurface(field);
    return 0;
}
