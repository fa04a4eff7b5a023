// WAV files: 16-bit mono PCM in a RIFF container.
#pragma once

#include <cstdint>
#include <vector>

namespace headless {

// The bytes of a WAV file holding `samples` at `rate` samples a second.
std::vector<uint8_t> wav_file(const std::vector<int16_t> &samples, uint32_t rate);

} // namespace headless
