// The audio device's side of the ring: plays the samples at the device's
// clock while the program renders them at the virtual clock, which keeps
// level with the wall clock. The two clocks drift apart; rather than drop
// or repeat blocks, the stream reads the ring a little faster or slower (by
// linear interpolation). The device's pace is measured against the wall
// clock and corrected for at once; what is left, the ring's distance from
// its target fill, is taken up gently. A sound card's clock is off by
// hundredths of a percent; the sleep-timed clocks of SDL's dummy and disk
// drivers by up to 16 % (they wait 5 ms for a buffer of 5.8 ms), hence the
// wide limit. Once the pace has been measured over a whole second, the
// ring's distance bends the pitch by no more than a listener hears, so a
// stall of the program is taken up slowly rather than heard as a swoop.
// The stream starts once the device's pace is known and the target is
// there, the oldest samples dropped beyond it; should the ring ever run
// dry, it holds the last sample, counts an underrun and waits for the
// target again.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "host/sdl/audio_ring.h"

namespace sdl {

class AudioStream {
  public:
    // Samples kept waiting in the ring: a device buffer, room for the
    // program's batches, which come whenever it sleeps (every millisecond
    // or so) and at least once a frame, and for the short stops a busy or
    // virtual machine makes its threads wait; about 23 ms at 44100 Hz,
    // some 24 ms of latency with the device buffer. Each underrun raises
    // the target by half, up to 70 ms, for a machine that stalls; it comes
    // back down over a minute without one.
    static constexpr double base_target = 1024;
    static constexpr double max_target = 3072;
    static constexpr double max_skew = 0.3;
    // The most the ring's distance bends the pitch once the pace is learnt.
    static constexpr double max_bend = 0.004;

    // The device's pace is first measured over this long, then every second.
    static constexpr double first_measure = 0.25;

    // Device thread: `count` samples for the device, asked for at wall
    // clock `now` (seconds).
    void fill(AudioRing &ring, int16_t *out, std::size_t count, double now);

    // Ring samples consumed per device sample now (1 = no correction).
    double step() const { return step_.load(std::memory_order_relaxed); }
    uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
    double target() const { return target_; }

  private:
    void measure(std::size_t count, double now);

    double target_ = base_target;
    bool playing_ = false;
    double position_ = 0;       // between ring samples 0 and 1
    double level_ = 0;          // ring fill, smoothed
    double drift_ = 0;          // the lasting part of the correction left to the control
    double device_rate_ = 0;    // samples a second the device takes; 0 until measured
    bool learnt_ = false;       // the pace measured over a whole second
    double window_start_ = -1;  // wall clock of the measurement's first callback
    double window_samples_ = 0; // samples taken since
    int16_t last_ = 0;
    std::atomic<double> step_{1};
    std::atomic<uint64_t> underruns_{0};
};

} // namespace sdl
