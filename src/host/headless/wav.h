// WAV files: 16-bit mono PCM in a RIFF container.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace headless {

// The most samples a WAV file can hold: its sizes are 32-bit (about 13.5
// hours at 44 100 Hz).
constexpr std::size_t wav_max_samples = (UINT32_MAX - 36) / 2;

// The bytes of a WAV file holding `samples` (at most wav_max_samples) at
// `rate` samples a second.
std::vector<uint8_t> wav_file(const std::vector<int16_t> &samples, uint32_t rate);

} // namespace headless
