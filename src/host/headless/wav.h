// WAV files: 16-bit mono PCM in a RIFF container, written as the samples
// come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/dosfile.h"

namespace headless {

// The most samples a WAV file can hold: its sizes are 32-bit (about 13.5
// hours at 44 100 Hz).
constexpr std::size_t wav_max_samples = (UINT32_MAX - 36) / 2;

// A WAV file of `rate` samples a second that replaces `name` at finish();
// until then it is a temporary file beside it, removed if the writer is
// dropped unfinished (a failed run leaves no capture).
class WavWriter {
  public:
    explicit WavWriter(const std::string &name, uint32_t rate,
                       std::size_t max_samples = wav_max_samples);
    // Keeps the first max_samples and says once on stderr when later ones
    // must be left out.
    void write(const int16_t *samples, std::size_t count);
    bool finish();

  private:
    bool flush();

    FileReplacement file_;
    uint32_t rate_;
    std::size_t max_samples_;
    std::size_t kept_ = 0;
    bool cut_ = false;
    std::vector<uint8_t> buffer_; // the bytes not yet written
    std::size_t used_ = 0;
};

} // namespace headless
