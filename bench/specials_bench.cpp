// Work per frame of the grid animations: each one is run from its
// installation to its end on a half-full pit, and the time is reported
// per call.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/random.h"
#include "engine/records.h"
#include "kit/kit.h"
#include "pc/machine.h"
#include "specials/animations.h"
#include "specials/specials.h"

namespace {

// An animation with the first two data words it starts from; BM_Animation sets the third to 0.
struct Start {
    GRIDANIMATION anim;
    int16_t data0, data1;
};

const Start starts[] = {
    {standardgridanimation, 1, 21},    {staircasegridanimation, 0, 5},
    {wallgridanimation, 21, 5},        {jumblegridanimation, 219, 0},
    {freezedrygridanimation, 219, 0},  {bridgegridanimation, 999, 5},
    {clearscreengridanimation, 15, 3}, {randomizegridanimation, 219, 0},
    {shacklegridanimation, 0, 5},      {towergridanimation, 12, -1},
    {zamomaticgridanimation, 4, 20},   {antedotegridanimation, 219, 0},
    {fadegridanimation, 0, 0},
};

// Labels matched to starts by position, so an entry added, removed or moved in one table needs the
// same change in the other.
const char *const names[] = {"row clear",   "escalator", "wall",      "jumble",  "sweep",
                             "bridge",      "clear",     "junk yard", "shackle", "tower",
                             "zam-o-matic", "antidote",  "death fade"};

// An 800 x 600 screen and one picture for every table the drawing code
// reads.
void pictures() {
    pc::reset();
    kit::reset();
    res800();
    // Static, because the global tables keep pointing at these after the function returns.
    static uint8_t pixels[sizeof(RasterBlock) + 1100 * 19];
    static BGROUND tiles;
    auto *block = reinterpret_cast<RasterBlock *>(pixels);
    block->width = 19;
    block->height = 19;
    for (auto &s : shape) s = block;
    for (auto &column : tiles.b) {
        for (auto &t : column) t = block;
    }
    for (auto &b : bgrnd) b = &tiles;
    dummy[0] = block;
}

// Clears the whole player, then fills cells 110 to 219 with shapes 1 to 7 and empties cell 115
// again, which leaves 109 of the 220 cells filled.
void halffull(PLAYER &p) {
    std::memset(&p, 0, sizeof p);
    p.bw = p.bh = 19;
    for (int i = 110; i < 220; i++) p.spot[i] = static_cast<uint8_t>(1 + i % 7);
    p.spot[115] = 0;
}

void BM_Animation(benchmark::State &state) {
    const Start &s = starts[state.range(0)];
    state.SetLabel(names[state.range(0)]);
    pictures();
    // A fixed seed gives every run the same random sequence; the iterations carry on through it
    // without reseeding.
    seedrandom(1);
    PLAYER p;
    int64_t calls = 0;
    for (auto _ : state) {
        // The animation works on the player it is given, so each pass starts from a rebuilt one,
        // with the rebuilding kept off the clock.
        state.PauseTiming();
        halffull(p);
        p.gridanimation = s.anim;
        p.ganimdata[0] = s.data0;
        p.ganimdata[1] = s.data1;
        p.ganimdata[2] = 0;
        state.ResumeTiming();
        // The pointer is read anew before each call, and the loop ends once an animation has
        // cleared it.
        while (p.gridanimation) {
            p.gridanimation(&p);
            calls++;
        }
    }
    // The inverted rate is time divided by calls, not by iterations: 200 calls in 100 microseconds
    // come to 500 ns each.
    state.counters["ns/call"] = benchmark::Counter(
        static_cast<double>(calls), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// DenseRange includes its upper end, hence the - 1: 13 entries run as 0 to 12.
BENCHMARK(BM_Animation)->DenseRange(0, std::size(starts) - 1)->Unit(benchmark::kMicrosecond);

void BM_PickSpecial(benchmark::State &state) {
    resetrecords();
    seedrandom(1);
    uint16_t supply[60];
    // Works on a copy, so the counts put back below leave specialgrid itself unchanged.
    std::memcpy(supply, specialgrid, sizeof supply);
    for (auto _ : state) {
        const int s = pickspecial(supply);
        // A negative result is no index into the supply and must be kept out of it.
        if (s >= 0) supply[s]++; // keep the supply full
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_PickSpecial);

} // namespace

BENCHMARK_MAIN();
