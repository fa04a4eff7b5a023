// The virtual PC's hot paths: a port access (every one is a yield point),
// a virtual second of a busy-waiting program, of the sound card playing,
// and a frame's conversion.
#include <benchmark/benchmark.h>

#include <vector>

#include "pc/dos.h"
#include "pc/host.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

void BM_port_read(benchmark::State &state) {
    pc::reset();
    for (auto _ : state) benchmark::DoNotOptimize(inportb(0x80));
}
BENCHMARK(BM_port_read);

// The game's pace: timer 0 at 1010 Hz with a tiny routine, the program
// idling in between.
void tick() {
    outportb(0x20, 0x20);
}

void BM_idle_virtual_second(benchmark::State &state) {
    pc::reset();
    setvect(8, tick);
    outportb(0x43, 0x36);
    outportb(0x40, 1181 & 0xFF);
    outportb(0x40, 1181 >> 8);
    for (auto _ : state) {
        uint64_t end = pc::now() + pc::pit_hz;
        while (pc::now() < end) pc::idle();
    }
}
BENCHMARK(BM_idle_virtual_second)->Unit(benchmark::kMicrosecond);

// Takes the audio out as a window would.
class AudioSink : public pc::Host {
  public:
    void present(int, int) override {}
    void poll_input() override {}
    void audio_out(const int16_t *samples, std::size_t count) override {
        benchmark::DoNotOptimize(samples);
        taken += count;
    }
    std::size_t taken = 0;
};

long card_interrupts = 0;
void acknowledge_card() {
    ++card_interrupts;
    inportb(0x22E);
    outportb(0x20, 0x20);
}

void dsp(uint8_t byte) {
    while (inportb(0x22C) & 0x80) {
    }
    outportb(0x22C, byte);
}

// The card playing 64-byte halves at 22222 Hz (an interrupt every 2.9 ms)
// through DMA channel 1 into the audio out, the program idling.
void BM_card_virtual_second(benchmark::State &state) {
    pc::reset();
    AudioSink sink;
    pc::set_host(&sink);
    setvect(0x0D, acknowledge_card);
    outportb(0x21, inportb(0x21) & ~0x20);
    outportb(0x226, 1);
    outportb(0x226, 0);
    while (!(inportb(0x22E) & 0x80)) {
    }
    inportb(0x22A);
    auto *buffer = static_cast<uint8_t *>(farmalloc(128));
    uint32_t linear = far2linear(buffer);
    outportb(0x0A, 5);
    outportb(0x0C, 0);
    outportb(0x0B, 0x59);
    outportb(0x02, linear & 0xFF);
    outportb(0x02, (linear >> 8) & 0xFF);
    outportb(0x03, 127);
    outportb(0x03, 0);
    outportb(0x83, linear >> 16);
    outportb(0x0A, 1);
    for (uint8_t byte : {0xD1, 0x40, 211, 0xC6, 0x00, 63, 0x00}) dsp(byte);
    card_interrupts = 0;
    for (auto _ : state) {
        uint64_t end = pc::now() + pc::pit_hz;
        while (pc::now() < end) pc::idle();
    }
    state.counters["interrupts_per_second"] =
        static_cast<double>(card_interrupts) / static_cast<double>(state.iterations());
    pc::set_host(nullptr);
}
BENCHMARK(BM_card_virtual_second)->Unit(benchmark::kMicrosecond);

void BM_convert_frame_800x600(benchmark::State &state) {
    pc::reset();
    pc::vga_set_mode(pc::VideoMode::Svga800);
    pc::Framebuffer fb = pc::vga_framebuffer();
    for (int i = 0; i < fb.width * fb.height; ++i) fb.pixels[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint32_t> out(static_cast<std::size_t>(fb.width) * fb.height);
    for (auto _ : state) {
        pc::vga_to_xrgb(0, fb.height - 1, out.data(), fb.width);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_convert_frame_800x600)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
