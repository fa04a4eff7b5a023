// Simulation speed of a four-player level-9 headless match: the match
// alone, and the whole program as `tumblox --headless --match` runs it;
// then the match with Master in slot 1.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "engine/records.h"
#include "frontend/match.h"
#include "host/headless/run.h"

#include "../tests/support/players.h"

namespace {

// The game runs 101 frames a second in real time.
void countframes(benchmark::State &state, double frames) {
    state.counters["frames_per_cpu_s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["x_real_time"] = benchmark::Counter(frames / 101, benchmark::Counter::kIsRate);
}

// One round of the line-up per iteration, each from its own seed.
void playrounds(benchmark::State &state, const char *lineup) {
    MATCH m;
    char err[100];
    parselineup(lineup, &m, err, sizeof err);
    testplayers::resetengine();
    uint32_t seed = 1;
    double frames = 0;
    for (auto _ : state) {
        playmatch(&m, 1, seed++, nullptr);
        frames += m.rounds[0].frames;
    }
    countframes(state, frames);
}

void FourLevel9Players(benchmark::State &state) {
    playrounds(state, "C9,C9,C9,C9");
}
BENCHMARK(FourLevel9Players)->Unit(benchmark::kMillisecond);

void MasterAndThreeLevel9Players(benchmark::State &state) {
    playrounds(state, "C10,C9,C9,C9");
}
BENCHMARK(MasterAndThreeLevel9Players)->Unit(benchmark::kMillisecond);

// The program on the virtual PC: start-up, one round, shutdown, in a
// scratch copy of the game's data files. Its printed results go to
// /dev/null.
void FourLevel9PlayersProgram(benchmark::State &state) {
    const auto home = std::filesystem::current_path();
    const auto dir = std::filesystem::temp_directory_path() / "tumblox_bench_match";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto data = std::filesystem::path(__FILE__).parent_path() / "../data";
    for (const auto &f : std::filesystem::directory_iterator(data))
        std::filesystem::copy(f.path(), dir / f.path().filename());
    std::filesystem::current_path(dir);

    common::Options options;
    options.headless = true;
    options.match = "C9,C9,C9,C9";
    options.rounds = 1;
    char err[100];

    std::fflush(stdout);
    const int keep = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    uint32_t seed = 1;
    double frames = 0;
    for (auto _ : state) {
        setcommandmatch(options.match.c_str(), 1, seed, err, sizeof err);
        headless::run(options, matchmain);
        frames += current_frame; // counted from 0 by the match
        seed++;
    }
    std::fflush(stdout);
    dup2(keep, 1);
    close(null);
    close(keep);
    std::filesystem::current_path(home);
    std::filesystem::remove_all(dir);
    countframes(state, frames);
}
BENCHMARK(FourLevel9PlayersProgram)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
