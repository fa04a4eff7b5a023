// The window host's per-frame work without a window: converting the text
// screen and scaling a whole 800 x 600 frame into windows of common sizes.
#include <benchmark/benchmark.h>

#include <vector>

#include "pc/machine.h"
#include "pc/textmode.h"
#include "pc/vga.h"
#ifdef TUMBLOX_HAVE_SDL
#include "host/sdl/scale.h"
#endif

namespace {

void BM_TextScreen(benchmark::State &state) {
    pc::reset();
    for (int i = 0; i < pc::text_columns * pc::text_rows; ++i)
        pc::vga_text()[i] = static_cast<uint16_t>(0x1E00 | ('A' + i % 26));
    std::vector<uint32_t> out(pc::text_pixel_width * pc::text_pixel_height);
    for (auto _ : state) {
        pc::text_to_xrgb(0, pc::text_rows - 1, out.data(), pc::text_pixel_width);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_TextScreen);

#ifdef TUMBLOX_HAVE_SDL
// A whole frame into a window state.range(0) pixels wide (4:3).
void BM_ScaleFrame(benchmark::State &state) {
    int w = static_cast<int>(state.range(0)), h = w * 3 / 4;
    std::vector<uint32_t> picture(800 * 600, 0x336699), window(static_cast<std::size_t>(w) * h);
    sdl::Area to = sdl::fit_4_3(w, h);
    for (auto _ : state) {
        sdl::scale_rows(picture.data(), 800, 600, 800, to, 0, h - 1, window.data(), w);
        benchmark::DoNotOptimize(window.data());
    }
}
BENCHMARK(BM_ScaleFrame)->Arg(800)->Arg(1024)->Arg(1440);
#endif

} // namespace

BENCHMARK_MAIN();
