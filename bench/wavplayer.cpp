// The mixing interrupt's effect work: wavplayer with 16 effects playing,
// raw or resampled, as a share of one interrupt period (64-byte halves at
// 22222 Hz, 2.88 ms): share_of_period = CPU time per call / period.
// raw:0 plays them resampled (pitch and volume), raw:1 raw.
#include <benchmark/benchmark.h>

#include <vector>

#include "audio/sb.h"
#include "audio/wav.h"
#include "pc/machine.h"
#include "sfx/sdata.h"

namespace {

constexpr double period_seconds = 64.0 / 22222.0;

void BM_wavplayer_16_effects(benchmark::State &state) {
    const auto mode = static_cast<int16_t>(state.range(0));
    pc::reset();
    resetwav();
    initwav();
    dma_bufferlen = 64;
    std::vector<int16_t> mix(dma_bufferlen + 5);
    mix_buffer = mix.data();
    WAVE *wave = LoadWaveFromMemory(nullptr, soundsamples[3].data, soundsamples[3].size);
    for (int i = 0; i < max_sounds_in_queue; i++) {
        int32_t id = PlaySound(wave, mode);
        AlterSoundEffect(id, 5, -1); // endless, so the list stays full
        AlterSoundEffect(id, 7, 128 + 8 * i);
        AlterSoundEffect(id, 8, 32);
    }
    for (auto _ : state) {
        std::fill(mix.begin(), mix.end(), 128);
        wavplayer();
        benchmark::DoNotOptimize(mix.data());
    }
    state.counters["share_of_period"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * period_seconds,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    mix_buffer = nullptr;
    resetwav();
}
BENCHMARK(BM_wavplayer_16_effects)->ArgName("raw")->Arg(0)->Arg(1);

} // namespace
BENCHMARK_MAIN();
