// Cost of the sea floor: the pass in which a near layer moves on to a new
// chunk (profile, surface and two 130-point polygons), and the steady draw
// of both chunks that every other pass pays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "BaseEngine.h"
#include "Random.h"
#include "Terrain.h"
#include "WorldProbe.h"

namespace {

struct Scene {
    Scene() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        engine.start("bench", 1100, 750, "", 20);
        Random::seed(1);
        layer.initialise();
    }
    ~Scene() { engine.shutDown(); }
    BaseEngine engine{50};
    Terrain layer{&engine, 1100, 400, 0xFF28485D};
};

Scene& scene() {
    static Scene s;
    return s;
}

// The work of one regeneration, outside the scroll bookkeeping.
void BM_NearChunkRegeneration(benchmark::State& state) {
    Terrain& t = scene().layer;
    std::vector<double> y(inside(t).pointCount);
    int top = 0;
    for (auto _ : state) {
        t.generateProfile(y.data(), top, inside(t).lastEndY, 0.0);
        SDL_Surface* surface = nullptr;
        t.createChunkSurface(surface);
        t.drawChunk(surface, y.data());
        benchmark::DoNotOptimize(surface->pixels);
        SDL_FreeSurface(surface);
    }
}
BENCHMARK(BM_NearChunkRegeneration)->Unit(benchmark::kMillisecond);

// The whole update in which the layer retires its current chunk.
void BM_NearUpdateWithRegeneration(benchmark::State& state) {
    Terrain& t = scene().layer;
    for (auto _ : state) {
        inside(t).offset = -inside(t).chunkWidth;
        t.update(16);
    }
}
BENCHMARK(BM_NearUpdateWithRegeneration)->Unit(benchmark::kMillisecond);

double threadMicros() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// A new chunk painted over the passes: the regenerating update alone, then
// each painting step (an update without a regeneration); the time is all
// the steps of one chunk, the counters the number of steps, the dearest
// step (the mean of each step's place in the order, over the iterations,
// so that one preempted step does not decide it) and the regenerating
// update's mean.
void BM_NearChunkPaintedOverPasses(benchmark::State& state) {
    Terrain& t = scene().layer;
    inside(t).paintOverPasses = true;
    std::vector<double> stepTotals;
    double regeneration = 0;
    int steps = 0, rounds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        inside(t).offset = -inside(t).chunkWidth;
        double start = threadMicros();
        t.update(0);
        regeneration += threadMicros() - start;
        state.ResumeTiming();
        steps = 0;
        while (t.chunkPending()) {
            start = threadMicros();
            t.update(0);
            if (static_cast<int>(stepTotals.size()) <= steps)
                stepTotals.push_back(0);
            stepTotals[steps++] += threadMicros() - start;
        }
        ++rounds;
    }
    const double dearest =
        stepTotals.empty() ? 0 : *std::max_element(stepTotals.begin(), stepTotals.end()) / rounds;
    state.counters["steps"] = steps;
    state.counters["dearest_step_us"] = dearest;
    state.counters["regeneration_us"] = regeneration / std::max(rounds, 1);
    inside(t).paintOverPasses = false;
}
BENCHMARK(BM_NearChunkPaintedOverPasses)->Unit(benchmark::kMicrosecond);

// Every other pass: erase the band and blit the two chunks.
void BM_NearSteadyEraseAndDraw(benchmark::State& state) {
    Scene& s = scene();
    inside(s.layer).offset = -400.0;
    s.layer.update(0);
    for (auto _ : state) {
        s.layer.erase();
        s.layer.draw();
        benchmark::DoNotOptimize(s.engine.getScreen()->pixels);
    }
}
BENCHMARK(BM_NearSteadyEraseAndDraw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
