// libFuzzer target: the MOD loader on arbitrary bytes, then a bounded run
// of the player over what loaded. Every failure and every freed song must
// give back all the memory taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/mod.h"
#include "audio/sb.h"
#include "memfile.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

constexpr int halves = 150; // 30 ticks of 80 samples: 5 rows at the start speed

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pc::reset();
    memfile::create("modload");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    memfile::fill(data, size);

    const uint32_t before = farcoreleft();
    char err[mod_errsize];
    MOD *song = LoadMod(memfile::path.c_str(), err);
    if (!song) {
        if (farcoreleft() != before || !err[0]) std::abort();
        return 0;
    }
    std::vector<int16_t> mix(21);
    mix_buffer = mix.data();
    dma_bufferlen = 16;
    sample_rate = 4000;
    initmod();
    mod_volume = 100;
    mod_data = song;
    song->repeatmusic = -1;
    ModCommand(0);
    for (int i = 0; i < halves && mod_on; i++) modplayer();
    ModCommand(1);
    mod_data = nullptr;
    FreeMod(song);
    mix_buffer = nullptr;
    if (farcoreleft() != before) std::abort();
    return 0;
}
