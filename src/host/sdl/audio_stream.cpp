#include "host/sdl/audio_stream.h"

#include <algorithm>
#include <cmath>

#include "pc/audio.h"

namespace sdl {
namespace {

constexpr double rate = pc::default_audio_rate; // the window's
constexpr double smoothing = 0.05 * rate;       // the fill is averaged over 50 ms
// Step correction per share of the target off it, and per share-second of
// error summed: a proportional-integral control that leaves no lasting
// offset from the target. A stall of the program shows as a slight dip in
// pitch rather than a gap.
constexpr double gain = 0.3;
constexpr double integral_gain = 0.3;
// Target samples given back per sample played without an underrun.
constexpr double relax = (AudioStream::max_target - AudioStream::base_target) / (60 * rate);

} // namespace

// The samples a callback asks for are played until the next one, so a
// measurement counts the samples of all its callbacks but the last.
void AudioStream::measure(std::size_t count, double now) {
    if (window_start_ < 0) window_start_ = now;
    double elapsed = now - window_start_;
    if (elapsed >= (device_rate_ > 0 ? 1.0 : first_measure)) {
        if (device_rate_ > 0 && !learnt_) {
            learnt_ = true;
            drift_ = 0; // what the control took up for the first, rough pace
        }
        device_rate_ = window_samples_ / elapsed;
        window_start_ = now;
        window_samples_ = 0;
    }
    window_samples_ += static_cast<double>(count);
}

void AudioStream::fill(AudioRing &ring, int16_t *out, std::size_t count, double now) {
    measure(count, now);
    std::size_t waiting = ring.size();
    if (!playing_) {
        auto keep = static_cast<std::size_t>(std::ceil(target_));
        if (waiting > keep) { // only the newest: no more delay than the target
            ring.drop(waiting - keep);
            waiting = keep;
        }
        if (waiting < target_ || device_rate_ == 0) {
            std::fill(out, out + count, last_);
            return;
        }
        playing_ = true;
        position_ = 0;
        level_ = target_;
    }
    double dt = static_cast<double>(count) / rate;
    level_ += std::min(1.0, static_cast<double>(count) / smoothing) *
              (static_cast<double>(waiting) - level_);
    target_ = std::max(base_target, target_ - relax * static_cast<double>(count));
    double error = (level_ - target_) / target_;
    double pace = rate / device_rate_ - 1; // the device's clock against the wall clock
    double summed = error * dt * integral_gain;
    double wanted = pace + error * gain + drift_ + summed;
    double limit = learnt_ ? max_bend : max_skew;
    double bend = std::clamp(wanted - pace, -limit, limit);
    double correction = std::clamp(pace + bend, -max_skew, max_skew);
    // No wind-up at the limits: the sum grows only while it is heard, or
    // shrinks.
    if (correction == wanted || (summed < 0) != (drift_ < 0)) drift_ += summed;
    double step = 1 + correction;
    step_.store(step, std::memory_order_relaxed);
    for (std::size_t i = 0; i < count; ++i) {
        auto k = static_cast<std::size_t>(position_);
        if (k + 1 >= waiting) { // dry: hold the last sample, start again at the target
            std::fill(out + i, out + count, last_);
            underruns_.fetch_add(1, std::memory_order_relaxed);
            target_ = std::min(max_target, target_ * 1.5);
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
