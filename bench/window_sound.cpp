// The whole game in the window with sound, in real time: four level-9
// computer players over many rounds, a key every 3 s for the round ends,
// the card playing at 22222 Hz. Figures: underruns of the sound device's
// stream, the CPU of the whole process as a share of one core and the
// machine's own stops meanwhile (WholeGame); the latency from a sample
// entering the audio out to it leaving the device callback, the device
// buffer included (Latency).
// Needs a display (Xvfb) and a copy of the game folder, whose player and
// configuration files it rewrites:
//   GAME_DIR=/tmp/game SDL_AUDIODRIVER=dummy DISPLAY=:1 bench_window_sound
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/playgame.h"
#include "host/common/power_on.h"
#include "host/sdl/window.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

bool enter_game_dir(benchmark::State &state) {
    const char *dir = std::getenv("GAME_DIR");
    if (!dir || chdir(dir) != 0 || !std::getenv("DISPLAY")) {
        state.SkipWithError("needs GAME_DIR (a copy of the game folder) and a DISPLAY");
        return false;
    }
    std::ofstream players("players.cfg");
    const char *names[4] = {"Ann", "Bob", "Cy", "Di"};
    for (int i = 0; i < 4; ++i)
        players << "PLAYER " << i << "\nNAME " << names[i]
                << "\nCONTROLTYPE C\nKEYS 47 49 4C 4B 48 4D 4E 4F\nSMARTS 9\n";
    std::ofstream("tumblox.cfg") << "NUMROUNDS 999\n";
    return true;
}

// Enter at 1 s (the greeting) and 3 s (Play), then Space every 3 s.
int keys_fed = 0;
void feed_key() {
    uint8_t make = keys_fed < 2 ? 0x1C : 0x39;
    pc::feed_keyboard(make);
    pc::feed_keyboard(make | 0x80);
    ++keys_fed;
    pc::schedule(pc::now() + (keys_fed == 1 ? 2 : 3) * uint64_t{pc::pit_hz}, feed_key);
}

void stop() {
    throw pc::Exit{0};
}

// Runs the game in the window for `seconds`; `during` runs on a thread of
// its own meanwhile, given the host and the wall time of virtual time 0.
// Returns the underruns until the game stopped (after it, nothing feeds
// the ring and it runs dry).
template <typename During> uint64_t run_game(int seconds, During during) {
    sdl::VideoSystem video;
    common::GameStart power;
    power.seed = 1;
    common::power_on(power, pc::SoundCard{});
    sdl::Host host(sdl::WindowOptions{});
    Clock::time_point start = Clock::now();
    keys_fed = 0;
    pc::schedule(pc::pit_hz, feed_key);
    pc::schedule(static_cast<uint64_t>(seconds) * pc::pit_hz, stop);
    std::atomic<bool> running{true};
    std::thread watcher([&] { during(host, start, running); });
    common::run_program(gamemain);
    const uint64_t underruns = host.audio().stream().underruns();
    running = false;
    watcher.join();
    pc::finish(gameshutdown, 0);
    return underruns;
}

// Stops of the machine beside the game, for reading its underruns: a
// thread that sleeps 2 ms at a time and counts the wake-ups more than
// 10 ms late. A shared or virtual machine stops its threads now and then;
// one stop longer than the ring holds (about 20 ms) empties it. The
// probe's own CPU is left out of the game's.
struct MachineStalls {
    uint64_t count = 0;
    double longest_ms = 0;
    double cpu = 0; // seconds

    void watch(const std::atomic<bool> &running) {
        using std::chrono::milliseconds;
        while (running) {
            Clock::time_point before = Clock::now();
            std::this_thread::sleep_for(milliseconds(2));
            double late =
                std::chrono::duration<double, std::milli>(Clock::now() - before - milliseconds(2))
                    .count();
            if (late > 10) ++count;
            longest_ms = std::max(longest_ms, late);
        }
        cpu = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
    }
};

void BM_WholeGame(benchmark::State &state) {
    if (!enter_game_dir(state)) return;
    const int seconds = static_cast<int>(state.range(0));
    for (auto _ : state) {
        double cpu = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
        Clock::time_point wall = Clock::now();
        MachineStalls stalls;
        const uint64_t underruns =
            run_game(seconds, [&](const sdl::Host &, Clock::time_point,
                                  std::atomic<bool> &running) { stalls.watch(running); });
        double elapsed = std::chrono::duration<double>(Clock::now() - wall).count();
        state.counters["underruns"] = static_cast<double>(underruns);
        state.counters["cpu_percent"] =
            100 * (cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu - stalls.cpu) / elapsed;
        state.counters["machine_stalls"] = static_cast<double>(stalls.count);
        state.counters["machine_stall_ms_max"] = stalls.longest_ms;
    }
}
BENCHMARK(BM_WholeGame)->Arg(600)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Both ends of the ring are watched every 0.2 ms. A batch pushed at time
// t holds the samples that entered the audio out up to t, the newest at t
// (the machine renders them when it sleeps or at a frame); a sample has
// left the callback once the count of samples played passes it.
void BM_Latency(benchmark::State &state) {
    if (!enter_game_dir(state)) return;
    for (auto _ : state) {
        std::vector<double> latencies;
        const uint64_t underruns =
            run_game(30, [&](const sdl::Host &host, Clock::time_point, std::atomic<bool> &running) {
                const sdl::AudioRing &ring = host.audio().ring();
                const double device = host.audio().device_buffer() * 1000.0 / 44100;
                struct Batch {
                    uint64_t end; // samples pushed up to and with this batch
                    Clock::time_point at;
                };
                std::deque<Batch> batches;
                uint64_t played_seen = 0;
                while (running) {
                    uint64_t pushed = ring.pushed(), played = ring.consumed();
                    auto now = Clock::now();
                    if (batches.empty() || pushed != batches.back().end)
                        batches.push_back({pushed, now});
                    if (played != played_seen && played > 44100) { // settled after a second
                        while (batches.size() > 1 && batches.front().end < played)
                            batches.pop_front();
                        const Batch &b = batches.front(); // holds sample played - 1
                        double entered_ago = (b.end - played) * 1000.0 / 44100;
                        double since_push =
                            std::chrono::duration<double, std::milli>(now - b.at).count();
                        latencies.push_back(since_push + entered_ago + device);
                    }
                    played_seen = played;
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            });
        state.counters["underruns"] = static_cast<double>(underruns);
        if (latencies.empty()) continue;
        std::sort(latencies.begin(), latencies.end());
        auto at = [&](double share) {
            return latencies[static_cast<std::size_t>(share *
                                                      static_cast<double>(latencies.size() - 1))];
        };
        state.counters["latency_ms_median"] = at(0.5);
        state.counters["latency_ms_p99"] = at(0.99);
        state.counters["latency_ms_max"] = latencies.back();
    }
}
BENCHMARK(BM_Latency)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
