// Simulation speed of a four-player level-9 headless match.
#include <benchmark/benchmark.h>

#include "frontend/match.h"

namespace {

// One round per iteration, each from its own seed.
void FourLevel9Players(benchmark::State &state) {
    MATCH m;
    char err[100];
    parselineup("C9,C9,C9,C9", &m, err, sizeof err);
    uint32_t seed = 1;
    double frames = 0;
    for (auto _ : state) {
        playmatch(&m, 1, seed++, nullptr);
        frames += m.rounds[0].frames;
    }
    // The game runs 101 frames a second in real time.
    state.counters["frames_per_cpu_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["x_real_time"] = benchmark::Counter(frames / 101, benchmark::Counter::kIsRate);
}
BENCHMARK(FourLevel9Players)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
