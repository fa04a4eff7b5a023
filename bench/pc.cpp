// The virtual PC's hot paths: a port access (every one is a yield point),
// a virtual second of a busy-waiting program, and a frame's conversion.
#include <benchmark/benchmark.h>

#include <vector>

#include "pc/dos.h"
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
