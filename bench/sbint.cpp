// The mixing interrupt's cost: one call with nothing playing, and a
// virtual second of output on the card at 22222 Hz (347 interrupts, the
// card's DMA and the program idling in between).
#include <benchmark/benchmark.h>

#include "audio/sb.h"
#include "audio/timer.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

void BM_sbint_silent(benchmark::State &state) {
    pc::reset();
    resettimer();
    resetsb();
    if (!SBSetUp()) {
        state.SkipWithError("no card");
        return;
    }
    dsp_vers = 0x405; // no single-cycle restart in the measured call
    vinit = 0;
    for (auto _ : state) {
        sbint();
        benchmark::DoNotOptimize(dma_buffer[0][0]);
    }
    SBCleanUp();
}
BENCHMARK(BM_sbint_silent);

void BM_card_virtual_second_22222(benchmark::State &state) {
    pc::reset();
    resettimer();
    resetsb();
    if (!SBSetUp()) {
        state.SkipWithError("no card");
        return;
    }
    SetSampleRate(22000);
    GoGadwick();
    uint32_t start = vclock;
    for (auto _ : state) {
        uint64_t end = pc::now() + pc::pit_hz;
        while (pc::now() < end) pc::idle();
    }
    state.counters["interrupts/s"] =
        static_cast<double>(vclock - start) / static_cast<double>(state.iterations());
    DropDeadGadwick();
    SBCleanUp();
}
BENCHMARK(BM_card_virtual_second_22222)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
