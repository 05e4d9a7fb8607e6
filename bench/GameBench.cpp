// What a pass of the game costs, as ratios against copying the whole
// background onto the screen once (the memory-bandwidth floor of a frame),
// measured in the same run on the dummy video driver with a seeded
// generator and simulated 16 ms passes. Start-up time and peak memory come
// from child processes of this program, so they see a fresh process.
#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <SDL_gfxPrimitives.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GameHarness.h"
#include "IObservable.h"
#include "IObserver.h"
#include "Submarine.h"
#include "Terrain.h"
#include "WorldProbe.h"

extern char** environ;

namespace {

constexpr int kPassMs = 16;
constexpr int kMinutePasses = 3750;
constexpr int kMinutes = 3;

// The machine is shared, so passes are timed in this thread's processor
// time, as Google Benchmark's "CPU" column is, which other processes do not
// inflate.
double threadNanos() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e9 + ts.tv_nsec;
}

struct Counter final : IObserver {
    int count = 0;
    void onNotify(IObservable*) override { ++count; }
};

// Pass costs of the scripted minutes, in nanoseconds.
struct PassFigures {
    std::vector<double> steady;
    // Every pass of the minutes, for --pass-log: what it cost and did.
    struct Record {
        int pass;
        double ns;
        int kind; // 0 other, 1 steady, 2 regeneration
        int farRegenerated;
        long faults;
        int rects;
        int listed;
    };
    std::vector<Record> log;
    std::vector<double> regeneration;
    // The baseline copy, timed after every pass so that it sees the same
    // load on the machine as the passes do.
    std::vector<double> baseline;
};

// The whole background onto a surface laid out as the screen is (the screen
// itself keeps the game's picture).
double timeBaselineCopy(BaseEngine& engine, SDL_Surface* scratch) {
    SDL_Rect whole = {0, 0, static_cast<Uint16>(engine.getWidth()),
                      static_cast<Uint16>(engine.getHeight())};
    SDL_Rect at = whole;
    double start = threadNanos();
    SDL_BlitSurface(engine.getBackground(), &whole, scratch, &at);
    return threadNanos() - start;
}

// A minute of play: start a run, steer up, down, left and right, release
// flares, and restart whenever the run ends. Each Playing pass is timed; the
// passes that change the state (and so redraw the whole screen) are not
// Playing passes and are left out. With countInstructions, under callgrind
// (--collect-atstart=no), each pass is counted alone and the counts of the
// passes that matter are dumped, labelled: every regeneration pass, the
// passes after a new chunk of either layer, a sample of the others (or,
// with everyPass, all of them), and at the end one baseline copy.
void scriptedMinute(unsigned seed, PassFigures* figures, bool countInstructions = false,
                    bool everyPass = false) {
    GameSession s(seed);
    if (s.startResult != 0) {
        std::fprintf(stderr, "bench: the game did not start (%d)\n", s.startResult);
        std::exit(1);
    }
    MyProjectMain& g = s.game;
    Counter regenerations;
    inside(g).scene.nearTerrain()->attach(&regenerations);
    Counter farRegenerations;
    inside(g).scene.farTerrain()->attach(&farRegenerations);
    int rects = 0;
    g.setWindowUpdateObserver([&](int count, const SDL_Rect*) { rects = count; });

    std::multimap<int, std::pair<bool, int>> script;
    auto hold = [&](int from, int to, int key) {
        script.insert({from, {true, key}});
        script.insert({to, {false, key}});
    };
    hold(2, 3, 'p'); // the run begins
    for (int at = 100; at + 400 < kMinutePasses; at += 400) {
        hold(at, at + 90, SDLK_RIGHT);
        hold(at + 40, at + 60, SDLK_UP);
        hold(at + 120, at + 140, 'f');
        hold(at + 200, at + 290, SDLK_LEFT);
        hold(at + 250, at + 275, SDLK_DOWN);
    }
    const SDL_PixelFormat* f = g.getScreen()->format;
    SDL_Surface* scratch = SDL_CreateRGBSurface(0, g.getWidth(), g.getHeight(), 32, f->Rmask,
                                                f->Gmask, f->Bmask, f->Amask);
    int restartUntil = -1;
    int lastNewChunk = -1000;
    for (int pass = 0; pass < kMinutePasses; ++pass) {
        auto range = script.equal_range(pass);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second.first)
                harness::pushKeyDown(it->second.second);
            else
                harness::pushKeyUp(it->second.second);
        }
        if (inside(g).flow.state() == GameState::GameOver && restartUntil < pass) {
            harness::pushKeyDown('r');
            restartUntil = pass + 1;
        } else if (pass == restartUntil) {
            harness::pushKeyUp('r');
        }
        GameState before = inside(g).flow.state();
        int regenerationsBefore = regenerations.count;
        int farBefore = farRegenerations.count;
        harness::advance(kPassMs);
        rusage usageBefore{};
        getrusage(RUSAGE_THREAD, &usageBefore);
        if (countInstructions) {
            CALLGRIND_ZERO_STATS;
            CALLGRIND_TOGGLE_COLLECT;
        }
        double start = threadNanos();
        g.runPass();
        double ns = threadNanos() - start;
        if (countInstructions) {
            CALLGRIND_TOGGLE_COLLECT;
            const bool playing =
                before == GameState::Playing && inside(g).flow.state() == GameState::Playing;
            const bool newChunk =
                regenerations.count != regenerationsBefore || farRegenerations.count != farBefore;
            if (playing && regenerations.count != regenerationsBefore)
                CALLGRIND_DUMP_STATS_AT("regeneration");
            else if (playing && pass - lastNewChunk <= 80)
                CALLGRIND_DUMP_STATS_AT("after-new-chunk");
            else if (playing && (everyPass || pass % 25 == 0))
                CALLGRIND_DUMP_STATS_AT("other-steady");
            if (newChunk)
                lastNewChunk = pass;
        }
        if (!figures)
            continue;
        rusage usageAfter{};
        getrusage(RUSAGE_THREAD, &usageAfter);
        figures->baseline.push_back(timeBaselineCopy(g, scratch));
        int kind = 0;
        if (before == GameState::Playing && inside(g).flow.state() == GameState::Playing)
            kind = regenerations.count != regenerationsBefore ? 2 : 1;
        const int listed = static_cast<int>(g.getObjects().size());
        figures->log.push_back({pass, ns, kind, farRegenerations.count - farBefore,
                                usageAfter.ru_minflt - usageBefore.ru_minflt, rects, listed});
        if (kind == 2)
            figures->regeneration.push_back(ns);
        else if (kind == 1)
            figures->steady.push_back(ns);
    }
    if (countInstructions) {
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        timeBaselineCopy(g, scratch);
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT("baseline");
    }
    g.setWindowUpdateObserver(nullptr);
    inside(g).scene.farTerrain()->detach(&farRegenerations);
    inside(g).scene.nearTerrain()->detach(&regenerations);
    SDL_FreeSurface(scratch);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    size_t index = static_cast<size_t>(std::ceil(p * v.size()));
    return v[std::clamp<size_t>(index, 1, v.size()) - 1];
}

// The scene the single-operation benchmarks work on.
GameSession* session = nullptr;

void BM_Baseline_WholeBackgroundCopy(benchmark::State& state) {
    for (auto _ : state) {
        session->game.copyWholeBackground();
        benchmark::DoNotOptimize(session->game.getScreen()->pixels);
    }
}
BENCHMARK(BM_Baseline_WholeBackgroundCopy)->Unit(benchmark::kMicrosecond);

void BM_FillRectangle500(benchmark::State& state) {
    BaseEngine& e = session->game;
    Uint32 colour = 0x102030;
    for (auto _ : state) {
        e.fillRectangle(100, 100, 599, 599, colour ^= 0x010101, e.getScreen());
        benchmark::DoNotOptimize(e.getScreen()->pixels);
    }
}
BENCHMARK(BM_FillRectangle500)->Unit(benchmark::kMicrosecond);

void BM_SDLFillRect500(benchmark::State& state) {
    BaseEngine& e = session->game;
    Uint32 colour = 0x102030;
    for (auto _ : state) {
        SDL_Rect r = {100, 100, 500, 500};
        SDL_FillRect(e.getScreen(), &r, colour ^= 0x010101);
        benchmark::DoNotOptimize(e.getScreen()->pixels);
    }
}
BENCHMARK(BM_SDLFillRect500)->Unit(benchmark::kMicrosecond);

SDL_Surface* makeChunkLikeSurface() {
    return SDL_CreateRGBSurface(0, 1270, 400, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
}

// Two operations timed in turn, call after call, so that both see the same
// load on a shared machine (one after the other, minutes apart, they can
// differ by half); the medians of each.
std::pair<double, double> pairedMedians(const std::function<void()>& ours,
                                        const std::function<void()>& reference, int rounds) {
    std::vector<double> a, b;
    for (int i = 0; i < rounds; ++i) {
        double start = threadNanos();
        ours();
        a.push_back(threadNanos() - start);
        start = threadNanos();
        reference();
        b.push_back(threadNanos() - start);
    }
    return {percentile(a, 0.5), percentile(b, 0.5)};
}

// The near chunk's polygon drawn by the engine against SDL_gfx.
std::pair<double, double> pairedPolygon(int rounds) {
    Terrain& t = *inside(session->game).scene.nearTerrain();
    SDL_Surface* ours = makeChunkLikeSurface();
    SDL_Surface* theirs = makeChunkLikeSurface();
    std::vector<double> xs(inside(t).pointCount), ys(inside(t).pointCount);
    std::vector<Sint16> xi(inside(t).pointCount), yi(inside(t).pointCount);
    for (int i = 0; i < inside(t).pointCount; ++i) {
        xi[i] = static_cast<Sint16>(std::lround(inside(t).pointX[i]));
        yi[i] = static_cast<Sint16>(std::lround(inside(t).currentPointY[i]));
    }
    const Uint32 gfxColour = ((inside(t).colour & 0xFFFFFF) << 8) | 0xFF;
    auto result = pairedMedians(
        [&] {
            std::copy(inside(t).pointX.begin(), inside(t).pointX.end(), xs.begin());
            std::copy(inside(t).currentPointY.begin(), inside(t).currentPointY.end(), ys.begin());
            session->game.drawPolygon(inside(t).pointCount, xs.data(), ys.data(), inside(t).colour,
                                      ours);
        },
        [&] { filledPolygonColor(theirs, xi.data(), yi.data(), inside(t).pointCount, gfxColour); },
        rounds);
    SDL_FreeSurface(ours);
    SDL_FreeSurface(theirs);
    return result;
}

// fillRectangle against SDL_FillRect, 500 x 500.
std::pair<double, double> pairedFill(int rounds) {
    SDL_Surface* ours = makeChunkLikeSurface();
    SDL_Surface* theirs = makeChunkLikeSurface();
    SDL_Rect r = {100, 0, 500, 500};
    auto result =
        pairedMedians([&] { session->game.fillRectangle(100, 0, 599, 499, 0x123456, ours); },
                      [&] { SDL_FillRect(theirs, &r, 0x123456); }, rounds);
    SDL_FreeSurface(ours);
    SDL_FreeSurface(theirs);
    return result;
}

void BM_DrawPolygonChunk(benchmark::State& state) {
    Terrain& t = *inside(session->game).scene.nearTerrain();
    SDL_Surface* target = makeChunkLikeSurface();
    std::vector<double> xs(inside(t).pointCount), ys(inside(t).pointCount);
    for (auto _ : state) {
        std::copy(inside(t).pointX.begin(), inside(t).pointX.end(), xs.begin());
        std::copy(inside(t).currentPointY.begin(), inside(t).currentPointY.end(), ys.begin());
        session->game.drawPolygon(inside(t).pointCount, xs.data(), ys.data(), inside(t).colour,
                                  target);
        benchmark::DoNotOptimize(target->pixels);
    }
    SDL_FreeSurface(target);
}
BENCHMARK(BM_DrawPolygonChunk)->Unit(benchmark::kMicrosecond);

void BM_GfxFilledPolygonChunk(benchmark::State& state) {
    Terrain& t = *inside(session->game).scene.nearTerrain();
    SDL_Surface* target = makeChunkLikeSurface();
    std::vector<Sint16> xs(inside(t).pointCount), ys(inside(t).pointCount);
    for (int i = 0; i < inside(t).pointCount; ++i) {
        xs[i] = static_cast<Sint16>(std::lround(inside(t).pointX[i]));
        ys[i] = static_cast<Sint16>(std::lround(inside(t).currentPointY[i]));
    }
    // SDL_gfx takes 0xRRGGBBAA.
    Uint32 colour = ((inside(t).colour & 0xFFFFFF) << 8) | 0xFF;
    for (auto _ : state) {
        filledPolygonColor(target, xs.data(), ys.data(), inside(t).pointCount, colour);
        benchmark::DoNotOptimize(target->pixels);
    }
    SDL_FreeSurface(target);
}
BENCHMARK(BM_GfxFilledPolygonChunk)->Unit(benchmark::kMicrosecond);

// The submarine's picture over the open water of a chunk surface, its lower
// edge just above the highest landscape row: the bounds overlap but no
// pixels touch, so every sample of the intersection is read.
void BM_PixelsCollideSubmarineChunk(benchmark::State& state) {
    Terrain& t = *inside(session->game).scene.nearTerrain();
    SDL_Surface* sub = Submarine::image.surface;
    SDL_Surface* chunk = inside(t).currentSurface;
    const int chunkY = 350;
    const int subX = 200;
    const int subY = chunkY + std::max(0, inside(t).currentTop - sub->h);
    bool hit = false;
    for (auto _ : state) {
        hit = pixelsCollide(2, sub, chunk, subX, subY, 0, chunkY);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit"] = hit ? 1 : 0;
}
BENCHMARK(BM_PixelsCollideSubmarineChunk)->Unit(benchmark::kMicrosecond);

// Keeps the figures of every run, and shows them as Google Benchmark does.
class Collector : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            nanos[run.benchmark_name()] =
                run.GetAdjustedCPUTime() * (run.time_unit == benchmark::kMicrosecond ? 1e3 : 1.0);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> nanos;
};

// ---- Child processes ----

long long monotonicNanos() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Starts the game on the real clock and reports the moment of its first
// whole-screen update.
int startupChild() {
    MyProjectMain game;
    game.useAdditions(AdditionSettings::classicOnly());
    inside(game).records.setPath(harness::tempPath("highscore.log"));
    long long firstWhole = 0;
    game.setWindowUpdateObserver([&](int count, const SDL_Rect* rects) {
        if (!firstWhole && count == 1 && rects[0].w == game.getWidth() &&
            rects[0].h == game.getHeight())
            firstWhole = monotonicNanos();
    });
    if (game.start("Fathomdrift", 1100, 750, "../resources/NotoSans-Regular.ttf", 20) != 0)
        return 1;
    for (int i = 0; i < 10 && !firstWhole; ++i)
        game.runPass();
    std::printf("%lld\n", firstWhole);
    std::fflush(stdout);
    game.shutDown();
    return firstWhole ? 0 : 1;
}

int minuteChild() {
    scriptedMinute(7, nullptr);
    return 0;
}

// Run under callgrind by bench/instructions.sh.
int instructionsChild(bool everyPass) {
    scriptedMinute(11, nullptr, true, everyPass);
    return 0;
}

struct ChildResult {
    bool ok = false;
    double startupMs = 0;
    double peakMegabytes = 0;
};

ChildResult runChild(const char* self, const char* mode) {
    ChildResult result;
    int out[2];
    if (pipe(out) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(self), const_cast<char*>(mode), nullptr};
    long long spawnedAt = monotonicNanos();
    pid_t pid;
    int spawnError = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawnError != 0) {
        close(out[0]);
        return result;
    }
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return result;
    result.ok = true;
    result.peakMegabytes = usage.ru_maxrss / 1024.0;
    long long firstWhole = std::atoll(text.c_str());
    if (firstWhole > 0)
        result.startupMs = (firstWhole - spawnedAt) / 1e6;
    return result;
}

// ---- The table ----

const char* verdict(bool met) {
    return met ? "met" : "NOT MET";
}

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (argc > 1 && std::strcmp(argv[1], "--startup-child") == 0)
        return startupChild();
    if (argc > 1 && std::strcmp(argv[1], "--minute-child") == 0)
        return minuteChild();
    if (argc > 1 && std::strcmp(argv[1], "--count-instructions") == 0)
        return instructionsChild(argc > 2 && std::strcmp(argv[2], "all") == 0);

    // --quick: only the single operations (for profiling one of them).
    if (argc > 1 && std::strcmp(argv[1], "--pass-log") == 0) {
        PassFigures passes;
        for (int m = 0; m < kMinutes; ++m)
            scriptedMinute(11 + m, &passes);
        std::printf("pass ns kind far faults rects listed\n");
        for (const auto& r : passes.log)
            std::printf("%d %.0f %d %d %ld %d %d\n", r.pass, r.ns, r.kind, r.farRegenerated,
                        r.faults, r.rects, r.listed);
        return 0;
    }
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    if (quick) {
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    benchmark::Initialize(&argc, argv);

    // Pass costs first: each minute brings up its own game.
    PassFigures passes;
    for (int m = 0; m < kMinutes && !quick; ++m)
        scriptedMinute(11 + m, &passes);

    // The single operations on one more game's scene.
    {
        GameSession s(5);
        session = &s;
        Collector collector;
        benchmark::RunSpecifiedBenchmarks(&collector);
        const auto [fill, sdlFill] = pairedFill(2000);
        const auto [polygon, gfxPolygon] = pairedPolygon(2000);
        session = nullptr;

        std::vector<double> startups;
        for (int i = 0; i < 5; ++i) {
            ChildResult r = runChild("/proc/self/exe", "--startup-child");
            if (r.ok)
                startups.push_back(r.startupMs);
        }
        ChildResult minute = runChild("/proc/self/exe", "--minute-child");

        auto ns = [&](const char* name) { return collector.nanos[name]; };
        const double benchBaseline = ns("BM_Baseline_WholeBackgroundCopy");
        const double baseline = quick ? benchBaseline : percentile(passes.baseline, 0.5);
        const double steadyMedian = percentile(passes.steady, 0.5);
        const double steadyP99 = percentile(passes.steady, 0.99);
        const double regenMedian = percentile(passes.regeneration, 0.5);
        const double regenMax = percentile(passes.regeneration, 1.0);
        const double collide = ns("BM_PixelsCollideSubmarineChunk");
        const double startup = percentile(startups, 0.5);

        std::printf("\nFathomdrift figures (ratios against the baseline of this run)\n");
        std::printf("%-48s %12s %9s %9s  %s\n", "measure", "time", "ratio", "target", "");
        auto row = [&](const char* what, double nanos, double ratio, const char* target,
                       const char* met) {
            std::printf("%-48s %9.1f us %8.3gx %9s  %s\n", what, nanos / 1e3, ratio, target, met);
        };
        row("1 baseline: whole background copy, among passes", baseline, 1.0, "", "");
        row("  the same, alone (Google Benchmark)", benchBaseline, benchBaseline / baseline, "",
            "");
        char label[96];
        std::snprintf(label, sizeof label, "2 steady Playing pass, median (%zu passes)",
                      passes.steady.size());
        row(label, steadyMedian, steadyMedian / baseline, "<= 3x",
            verdict(steadyMedian <= 3 * baseline));
        row("  steady Playing pass, 99th percentile", steadyP99, steadyP99 / baseline, "<= 5x",
            verdict(steadyP99 <= 5 * baseline));
        std::snprintf(label, sizeof label, "3 regeneration pass, median (%zu passes)",
                      passes.regeneration.size());
        row(label, regenMedian, regenMedian / baseline, "", "");
        row("  regeneration pass, slowest", regenMax, regenMax / baseline, "<= 10x",
            verdict(regenMax <= 10 * baseline));
        // The whole run's Playing passes, regenerations included.
        std::vector<double> playing = passes.steady;
        playing.insert(playing.end(), passes.regeneration.begin(), passes.regeneration.end());
        const double slowest = percentile(playing, 1.0);
        auto share = [&](double ratio) {
            const auto over = std::count_if(playing.begin(), playing.end(),
                                            [&](double ns) { return ns > ratio * baseline; });
            return playing.empty() ? 0.0 : 100.0 * over / playing.size();
        };
        std::snprintf(label, sizeof label, "  slowest Playing pass of the run (%zu passes)",
                      playing.size());
        row(label, slowest, slowest / baseline, "", "");
        std::printf("%-48s %9.2f %%\n", "  Playing passes over 2x", share(2.0));
        std::printf("%-48s %9.2f %%\n", "  Playing passes over 3x", share(3.0));
        row("4 fillRectangle 500x500", fill, fill / sdlFill, "<= 1.2x",
            verdict(fill <= 1.2 * sdlFill));
        row("  SDL_FillRect 500x500 (reference)", sdlFill, 1.0, "", "");
        row("5 drawPolygon, near chunk (130 points)", polygon, polygon / gfxPolygon, "<= 1x",
            verdict(polygon <= gfxPolygon));
        row("  SDL_gfx filledPolygonColor (reference)", gfxPolygon, 1.0, "", "");
        row("6 pixelsCollide submarine vs chunk, step 2", collide, collide / baseline, "", "");
        std::printf("%-48s %9.1f ms\n", "7 start-up to first whole-screen update (median)",
                    startup);
        std::printf("%-48s %9.1f MB %9s %9s  %s\n", "  peak resident memory, one-minute run",
                    minute.peakMegabytes, "", "<= 64 MB",
                    verdict(minute.ok && minute.peakMegabytes <= 64));
        std::printf("(ratios 2, 3, 6 against row 1; 4 against SDL_FillRect; 5 against SDL_gfx;\n"
                    " 4 and 5 are medians of 2000 calls timed in turn with their reference)\n");
    }
    benchmark::Shutdown();
    return 0;
}
