// Cost of one frame of play: four idle human players on a real screen,
// rounds restarted as they end.
#include <benchmark/benchmark.h>

#include "../tests/support/players.h"

namespace {

void FourIdlePlayers(benchmark::State &state) {
    testplayers::resetengine(1);
    testplayers::setupround(
        {{0, control_human}, {1, control_human}, {2, control_human}, {3, control_human}});
    int64_t rounds = 0;
    for (auto _ : state) {
        if (!gamesegment()) {
            startround();
            rounds++;
        }
    }
    // The game runs 101 frames a second in real time.
    state.counters["frames_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rounds"] = static_cast<double>(rounds);
    testplayers::clearpictures();
}
BENCHMARK(FourIdlePlayers)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
