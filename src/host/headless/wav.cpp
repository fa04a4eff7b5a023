#include "host/headless/wav.h"

#include <cstring>

namespace headless {

std::vector<uint8_t> wav_file(const std::vector<int16_t> &samples, uint32_t rate) {
    constexpr uint16_t channels = 1, bits = 16, block = channels * bits / 8;
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * block);
    std::vector<uint8_t> out(44 + std::size_t{data_bytes});
    uint8_t *at = out.data();
    auto put = [&at](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) *at++ = static_cast<uint8_t>(v >> (8 * i));
    };
    auto tag = [&at](const char (&name)[5]) {
        std::memcpy(at, name, 4);
        at += 4;
    };
    tag("RIFF");
    put(36 + data_bytes, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(channels, 2);
    put(rate, 4);
    put(rate * block, 4);
    put(block, 2);
    put(bits, 2);
    tag("data");
    put(data_bytes, 4);
    for (int16_t s : samples) put(static_cast<uint16_t>(s), 2);
    return out;
}

} // namespace headless
