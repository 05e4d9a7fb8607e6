// What showing the playfield scaled costs, per pass, as multiples of one
// copy of the whole window at that size (the memory-bandwidth floor of a
// frame there), and beside it what pixman takes for the same picture and
// the same window rectangles (nearest neighbour at whole-number scales,
// bilinear otherwise, edges padded). The changed rectangles are those of
// real passes of a run, recorded from the game on the dummy video driver;
// the presenter scales them from a playfield of real pictures into a
// window-sized surface. The "direct" row is what the game does at 1x: it
// draws into the window itself and only names the rectangles.
#include <SDL.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>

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

pixman_image_t* imageOf(SDL_Surface* s) {
    return pixman_image_create_bits(PIXMAN_x8r8g8b8, s->w, s->h, static_cast<uint32_t*>(s->pixels),
                                    s->pitch);
}

// pixman scaling the playfield into the presenter's area of the window.
class PixmanScaler {
  public:
    PixmanScaler(SDL_Surface* field, SDL_Surface* window, const SDL_Rect& area)
        : source(imageOf(field)), target(imageOf(window)), placed(area) {
        pixman_transform_t t;
        pixman_transform_init_scale(&t, pixman_double_to_fixed(1100.0 / area.w),
                                    pixman_double_to_fixed(750.0 / area.h));
        pixman_image_set_transform(source, &t);
        const bool whole = area.w % 1100 == 0 && area.w / 1100 == area.h / 750;
        pixman_image_set_filter(source, whole ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR,
                                nullptr, 0);
        pixman_image_set_repeat(source, PIXMAN_REPEAT_PAD);
    }
    ~PixmanScaler() {
        pixman_image_unref(source);
        pixman_image_unref(target);
    }
    void scale(const std::vector<SDL_Rect>& rects) {
        for (const SDL_Rect& r : rects)
            pixman_image_composite32(PIXMAN_OP_SRC, source, nullptr, target, r.x - placed.x,
                                     r.y - placed.y, 0, 0, r.x, r.y, r.w, r.h);
    }

  private:
    pixman_image_t* source;
    pixman_image_t* target;
    SDL_Rect placed;
};

// The largest and the mean difference of one channel between two pictures
// inside the area, in levels of 255.
void difference(SDL_Surface* a, SDL_Surface* b, const SDL_Rect& area, int& largest, double& mean) {
    largest = 0;
    double sum = 0;
    for (int y = area.y; y < area.y + area.h; ++y) {
        const Uint8* p = static_cast<Uint8*>(a->pixels) + y * a->pitch;
        const Uint8* q = static_cast<Uint8*>(b->pixels) + y * b->pitch;
        for (int x = area.x * 4; x < (area.x + area.w) * 4; ++x) {
            if (x % 4 == 3)
                continue;
            const int d = std::abs(p[x] - q[x]);
            largest = std::max(largest, d);
            sum += d;
        }
    }
    mean = sum / (3.0 * area.w * area.h);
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
    std::printf("%-11s %-9s %9s %9s %9s %10s %9s %10s %11s\n", "window", "scale", "copy (us)",
                "pass (us)", "pixman", "pass/copy", "pass/pix", "whole (us)", "pixman diff");
    {
        // At 1x the game draws into the window: present() only pushes.
        Presenter direct(1100, 750);
        direct.attach(field, field);
        size_t next = 0;
        const double passNs = timeIt([&] {
            const Pass& p = passes[next++ % passes.size()];
            direct.present(static_cast<int>(p.size()), p.data());
        });
        std::printf("%4dx%-6d %-9s %9s %9.1f\n", 1100, 750, "1 direct", "", passNs / 1e3);
    }
    const struct { int w, h; } sizes[] = {{1100, 750}, {1920, 1080}, {2200, 1500}, {3840, 2160}};
    for (const auto& size : sizes) {
        SDL_Surface* window = make(size.w, size.h);
        SDL_Surface* copy = make(size.w, size.h);
        SDL_Surface* other = make(size.w, size.h);
        Presenter presenter(1100, 750);
        presenter.attach(field, window);
        const SDL_Rect a = presenter.area();
        PixmanScaler pixman(field, other, a);
        // The window rectangles the presenter pushes for each pass, which
        // pixman is given too.
        std::vector<std::vector<SDL_Rect>> windowRects;
        for (const Pass& p : passes) {
            presenter.present(static_cast<int>(p.size()), p.data());
            windowRects.push_back(presenter.pushedRects());
        }
        // Each side in turn, three times, so both meet the same load; the
        // lowest of each.
        double copyNs = 1e18, passNs = 1e18, pixmanNs = 1e18;
        for (int round = 0; round < 3; ++round) {
            copyNs =
                std::min(copyNs, timeIt([&] { SDL_BlitSurface(copy, nullptr, window, nullptr); }));
            size_t next = 0;
            passNs = std::min(passNs, timeIt([&] {
                                  const Pass& p = passes[next % passes.size()];
                                  ++next;
                                  presenter.present(static_cast<int>(p.size()), p.data());
                              }));
            next = 0;
            pixmanNs = std::min(
                pixmanNs, timeIt([&] { pixman.scale(windowRects[next++ % windowRects.size()]); }));
        }
        const double wholeNs = timeIt([&] { presenter.presentWhole(); });
        pixman.scale({a});
        int largest = 0;
        double mean = 0;
        difference(window, other, a, largest, mean);
        char scale[16];
        std::snprintf(scale, sizeof scale, "%.3g%s", a.w / 1100.0,
                      a.w % 1100 == 0 ? " (nn)" : " (bl)");
        char diff[32];
        std::snprintf(diff, sizeof diff, "%d, %.3f", largest, mean);
        std::printf("%4dx%-6d %-9s %9.0f %9.0f %9.0f %10.2f %9.2f %10.0f %11s\n", size.w, size.h,
                    scale, copyNs / 1e3, passNs / 1e3, pixmanNs / 1e3, passNs / copyNs,
                    passNs / pixmanNs, wholeNs / 1e3, diff);
        SDL_FreeSurface(other);
        SDL_FreeSurface(copy);
        SDL_FreeSurface(window);
    }
    SDL_FreeSurface(field);
    return 0;
}
