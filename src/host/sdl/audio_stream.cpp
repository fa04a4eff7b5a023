#include "host/sdl/audio_stream.h"

#include <algorithm>
#include <cmath>

namespace sdl {
namespace {

constexpr double smoothing_samples = 13230; // 0.3 s at 44100 Hz
constexpr double skew_per_sample = 5e-5;    // 100 samples off target: 0.5 %

} // namespace

void AudioStream::fill(AudioRing &ring, int16_t *out, std::size_t count) {
    std::size_t waiting = ring.size();
    if (!playing_) {
        if (waiting < target) {
            std::fill(out, out + count, last_);
            return;
        }
        playing_ = true;
        position_ = 0;
        level_ = static_cast<double>(waiting);
    }
    level_ += std::min(1.0, static_cast<double>(count) / smoothing_samples) *
              (static_cast<double>(waiting) - level_);
    double step = 1 + std::clamp((level_ - target) * skew_per_sample, -max_skew, max_skew);
    step_.store(step, std::memory_order_relaxed);
    for (std::size_t i = 0; i < count; ++i) {
        auto k = static_cast<std::size_t>(position_);
        if (k + 1 >= waiting) { // dry: hold the last sample, start again at the target
            std::fill(out + i, out + count, last_);
            underruns_.fetch_add(1, std::memory_order_relaxed);
            playing_ = false;
            ring.drop(k);
            return;
        }
        double f = position_ - static_cast<double>(k);
        last_ = static_cast<int16_t>(std::lround(ring.at(k) * (1 - f) + ring.at(k + 1) * f));
        out[i] = last_;
        position_ += step;
    }
    auto whole = static_cast<std::size_t>(position_);
    ring.drop(whole);
    position_ -= static_cast<double>(whole);
}

} // namespace sdl
