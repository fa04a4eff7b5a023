// A host that keeps every sample of the audio out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/host.h"

class Capture : public pc::Host {
  public:
    void present(int, int) override {}
    void poll_input() override {}
    void audio_out(const int16_t *samples, std::size_t count) override {
        this->samples.insert(this->samples.end(), samples, samples + count);
    }
    std::vector<int16_t> samples;
};

// The card's bytes in an audio-out capture of its held output (the filter
// off): one entry per change of level, so neighbouring bytes of a test
// buffer must differ.
inline std::vector<uint8_t> played_bytes(const std::vector<int16_t> &samples) {
    std::vector<uint8_t> bytes;
    int last = -1;
    for (int16_t s : samples) {
        int level = s / 256 + 128;
        if (level != last) bytes.push_back(static_cast<uint8_t>(level));
        last = level;
    }
    return bytes;
}
