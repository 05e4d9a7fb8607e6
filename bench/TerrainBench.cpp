// Cost of the sea floor: the pass in which a near layer moves on to a new
// chunk (profile, surface and two 130-point polygons), and the steady draw
// of both chunks that every other pass pays.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "BaseEngine.h"
#include "Random.h"
#include "Terrain.h"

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
    std::vector<double> y(t.pointCount);
    int top = 0;
    for (auto _ : state) {
        t.generateProfile(y.data(), top, t.lastEndY, 0.0);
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
        t.offset = -t.chunkWidth;
        t.update(16);
    }
}
BENCHMARK(BM_NearUpdateWithRegeneration)->Unit(benchmark::kMillisecond);

// Every other pass: erase the band and blit the two chunks.
void BM_NearSteadyEraseAndDraw(benchmark::State& state) {
    Scene& s = scene();
    s.layer.offset = -400.0;
    s.layer.update(0);
    for (auto _ : state) {
        s.layer.erase();
        s.layer.draw();
        benchmark::DoNotOptimize(s.engine.screen->pixels);
    }
}
BENCHMARK(BM_NearSteadyEraseAndDraw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
