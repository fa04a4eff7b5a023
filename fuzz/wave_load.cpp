// libFuzzer target: the WAVE reader on arbitrary bytes. A refused file must
// say why and keep nothing; an accepted one must be a consistent sequence.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "audio/waveload.h"
#include "pc/dos.h"
#include "pc/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    static bool ready = (pc::reset(), true);
    (void)ready;
    std::FILE *file = fmemopen(const_cast<uint8_t *>(data), size, "rb");
    if (!file) return 0;
    const uint32_t free_before = farcoreleft();
    char message[wave_message_size] = "";
    WAVE *first = readwave(file, "fuzz.wav", message);
    std::fclose(file);
    if (!first) {
        if (message[0] == 0 || farcoreleft() != free_before) std::abort();
        return 0;
    }
    uint32_t total = 0;
    for (WAVE *w = first; w; w = w->next) {
        if (w->head != first || w->id != first->id || w->sample_size != first->sample_size ||
            w->chunk_size == 0 || w->chunk_size > wave_piece ||
            (w->next && w->chunk_size != wave_piece))
            std::abort();
        int sum = 0;
        for (uint32_t i = 0; i < w->chunk_size; i++) sum += w->data[i]; // every sample readable
        (void)sum;
        total += w->chunk_size;
    }
    if (total != first->sample_size) std::abort();
    FreeWave(first);
    if (farcoreleft() != free_before) std::abort();
    return 0;
}
