// CPU cost of a game thread that only waits on the frame clock, in
// real-time pacing: the waits should sleep, not spin.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

#include "audio/timer.h"
#include "engine/records.h"
#include "io/frameclock.h"
#include "pc/machine.h"

namespace {

// CPU time of the whole process, summed over its threads, so work done on a helper thread counts
// too.
double process_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void BM_IdlePacedFrameLoop(benchmark::State &state) {
    const auto length = std::chrono::seconds(state.range(0));
    double cpu = 0;
    double wall = 0;
    long frames = 0;
    for (auto _ : state) {
        pc::reset();
        pc::set_pacing(pc::Pacing::RealTime);
        resettimer();
        resetrecords();
        resetframeclock();
        InstallTimer0(1181, zamtimer);

        // Both clocks start after the set-up, which keeps its cost out of the figures.
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = process_cpu_seconds();
        // The time is checked between frames, so the last wait can run past the limit; the rates
        // therefore divide by the measured wall time, not by the requested length.
        while (std::chrono::steady_clock::now() - start < length) {
            framewait();
            frames++;
        }
        cpu += process_cpu_seconds() - cpu_start;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        RemoveTimer0();
    }
    state.counters["cpu_s"] = cpu;
    // Half a CPU second over 10 seconds of waiting gives 5 percent.
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    state.counters["frames_per_s"] = static_cast<double>(frames) / wall;
}

// The argument is the length in seconds, and one iteration already lasts that long.
BENCHMARK(BM_IdlePacedFrameLoop)->Arg(10)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
