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
