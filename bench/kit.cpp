// The kit's hot paths: pit blocks, sprites and the pit fill.
#include <benchmark/benchmark.h>

#include <vector>

#include "kit/kit.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

constexpr int block = 19;

void fresh_screen() {
    pc::reset();
    kit::reset();
    res800();
}

// A 19 x 19 block with a transparent corner, as pit pictures have.
std::vector<uint8_t> make_block() {
    std::vector<uint8_t> storage(4 + block * block);
    auto *b = reinterpret_cast<RasterBlock *>(storage.data());
    b->width = b->height = block;
    for (int i = 0; i < block * block; ++i) b->data[i] = static_cast<uint8_t>(i % 3 == 0 ? 255 : i);
    return storage;
}

void BM_blkput19(benchmark::State &state) {
    fresh_screen();
    const auto storage = make_block();
    const auto *b = reinterpret_cast<const RasterBlock *>(storage.data());
    int x = 0;
    for (auto _ : state) {
        blkput(SET, 200 + x, 100, b);
        x = (x + block) % 190;
    }
    benchmark::ClobberMemory();
}
BENCHMARK(BM_blkput19);

void BM_spriteput19(benchmark::State &state) {
    fresh_screen();
    const auto storage = make_block();
    const auto *b = reinterpret_cast<const RasterBlock *>(storage.data());
    int x = 0;
    for (auto _ : state) {
        spriteput(SET, 255, 200 + x, 100, b);
        x = (x + block) % 190;
    }
    benchmark::ClobberMemory();
}
BENCHMARK(BM_spriteput19);

// A 10 x 22 pit of 19-pixel cells: 190 x 418.
void BM_drwfillbox_pit(benchmark::State &state) {
    fresh_screen();
    int colour = 0;
    for (auto _ : state) {
        drwfillbox(SET, colour, 100, 50, 100 + 189, 50 + 417);
        colour = (colour + 1) & 0xFF;
    }
    benchmark::ClobberMemory();
}
BENCHMARK(BM_drwfillbox_pit);

// What a host does to show a whole 800 x 600 frame.
void BM_frame_to_xrgb(benchmark::State &state) {
    fresh_screen();
    for (int y = 0; y <= maxy; ++y) drwline(SET, y, 0, y, maxx, y);
    std::vector<uint32_t> out(800 * 600);
    for (auto _ : state) {
        pc::vga_to_xrgb(0, 599, out.data(), 800);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_frame_to_xrgb);

} // namespace

BENCHMARK_MAIN();
