// Cost of the pit drawing, the game text and the obscured score: a full
// pit redraw (round start, animations), a panel refresh after a lock, a
// label in the game font and one score update.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/records.h"
#include "engine/render.h"
#include "engine/score.h"
#include "io/text.h"
#include "kit/kit.h"
#include "pc/machine.h"

namespace {

// Sets up what the drawing code reads through globals: a screen, a picture per shape, background
// tiles, a font and a half-filled pit. Each benchmark builds its own, and the destructor takes the
// picture pointers out again.
struct Scene {
    std::vector<std::unique_ptr<uint8_t[]>> storage;
    BGROUND tiles{};
    PLAYER player{};

    RasterBlock *picture(int colour) {
        // Four bytes of header plus one byte per pixel, 365 in all. The vector may move its
        // pointers as it grows, but the blocks stay put, so the addresses handed out remain valid.
        storage.emplace_back(new uint8_t[4 + 19 * 19]);
        auto *b = reinterpret_cast<RasterBlock *>(storage.back().get());
        b->width = 19;
        b->height = 19;
        std::memset(b->data, colour, 19 * 19);
        return b;
    }

    Scene() {
        pc::reset();
        res800();
        resetrecords();
        for (int s = 0; s < 256; s++) shape[s] = picture(s);
        for (auto &column : tiles.b) {
            for (auto &t : column) t = picture(100);
        }
        bgrnd[0] = &tiles;
        // The fill covers the whole struct, including its size fields, so width and height must be
        // set after it.
        std::memset(&font, 0xAA, sizeof font);
        font.width = 8;
        font.height = 16;
        fontset(&font);
        player.gridx = 20;
        player.gridy = 20;
        player.bw = 19;
        player.bh = 19;
        // Type 255 means that no piece is falling.
        player.active.type = 255;
        // Fills every second cell with shapes 1 to 7: cell 8 gets 1 + 8 % 7 = 2, and cell 9 stays
        // empty.
        for (int i = 0; i < 220; i += 2) player.spot[i] = static_cast<uint8_t>(1 + i % 7);
        setscore(&player, 0);
        player.lastscore = 0;
    }

    // Runs before the members are destroyed, so the global tables let go of the pictures while
    // their memory still exists.
    ~Scene() {
        std::fill(std::begin(shape), std::end(shape), nullptr);
        bgrnd[0] = nullptr;
    }
};

void BM_DrawGrid(benchmark::State &state) {
    Scene scene;
    scene.player.afflicted = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) drawgrid(&scene.player);
}
BENCHMARK(BM_DrawGrid)->Arg(0)->Arg(afflict_freezedried);

void BM_DoStats(benchmark::State &state) {
    Scene scene;
    for (auto _ : state) dostats(&scene.player);
}
BENCHMARK(BM_DoStats);

void BM_PrintLabel(benchmark::State &state) {
    Scene scene;
    for (auto _ : state) print(1, labelcolor, 100, 100, "Score %d", 1234567);
}
BENCHMARK(BM_PrintLabel);

void BM_AddToScore(benchmark::State &state) {
    Scene scene;
    for (auto _ : state) addtoscore(&scene.player, 1);
    benchmark::DoNotOptimize(getscore(&scene.player));
}
BENCHMARK(BM_AddToScore);

} // namespace

BENCHMARK_MAIN();
