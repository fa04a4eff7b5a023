// The audio device's side of the ring: plays the samples at the device's
// clock while the program renders them at the virtual clock. The two
// clocks drift apart slowly; rather than drop or repeat blocks, the stream
// reads the ring a little faster or slower (at most half a percent, by
// linear interpolation) to keep the ring near its target fill. It starts
// once the target is there and, should the ring ever run dry, holds the
// last sample, counts an underrun and waits for the target again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "host/sdl/audio_ring.h"

namespace sdl {

class AudioStream {
  public:
    // Samples kept waiting in the ring: a host frame's batch (1/70 s) plus
    // a device buffer and some slack; about 17 ms at 44100 Hz.
    static constexpr double target = 768;
    static constexpr double max_skew = 0.005;

    // Device thread: `count` samples for the device.
    void fill(AudioRing &ring, int16_t *out, std::size_t count);

    // Ring samples consumed per device sample now (1 = no correction).
    double step() const { return step_.load(std::memory_order_relaxed); }
    uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }

  private:
    bool playing_ = false;
    double position_ = 0; // between ring samples 0 and 1
    double level_ = 0;    // ring fill, smoothed over about 0.3 s
    int16_t last_ = 0;
    std::atomic<double> step_{1};
    std::atomic<uint64_t> underruns_{0};
};

} // namespace sdl
