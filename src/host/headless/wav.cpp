#include "host/headless/wav.h"

namespace headless {
namespace {

void put32(std::vector<uint8_t> &out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put16(std::vector<uint8_t> &out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_tag(std::vector<uint8_t> &out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

std::vector<uint8_t> wav_file(const std::vector<int16_t> &samples, uint32_t rate) {
    constexpr uint16_t channels = 1, bits = 16, block = channels * bits / 8;
    uint32_t data_bytes = static_cast<uint32_t>(samples.size() * block);
    std::vector<uint8_t> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    put32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * block);
    put16(out, block);
    put16(out, bits);
    put_tag(out, "data");
    put32(out, data_bytes);
    for (int16_t s : samples) put16(out, static_cast<uint16_t>(s));
    return out;
}

} // namespace headless
