// libFuzzer target: the S3M loader on arbitrary bytes, then a bounded run
// of the player over what loaded. Every failure and every freed song must
// give back all the memory taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/s3m.h"
#include "audio/sb.h"
#include "memfile.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

constexpr int halves = 150; // 30 ticks of 80 samples at tempo 125: 5 rows at speed 6

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    pc::reset();
    memfile::create("s3mload");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    memfile::fill(data, size);

    const uint32_t before = farcoreleft();
    char err[s3m_errsize];
    S3M *song = LoadS3M(memfile::path.c_str(), err);
    if (!song) {
        if (farcoreleft() != before || !err[0]) std::abort();
        return 0;
    }
    std::vector<int16_t> mix(21);
    mix_buffer = mix.data();
    dma_bufferlen = 16;
    sample_rate = 4000;
    inits3m();
    s3m_volume = 100;
    s3m_data = song;
    song->repeatmusic = -1;
    S3MCommand(0);
    for (int i = 0; i < halves && s3m_on; i++) s3mplayer();
    S3MCommand(1);
    s3m_data = nullptr;
    FreeS3M(song);
    mix_buffer = nullptr;
    if (farcoreleft() != before) std::abort();
    return 0;
}
