// A held level that changes in steps at exact virtual times, rendered at
// the audio out's rate as a band-limited signal: each step is spread over
// 2W samples by the integral of a Kaiser-windowed sinc, so that nothing
// above the stop frequency comes through louder than 65 dB down, where
// holding the level from sample to sample leaves images 20 dB down. The
// passband reaches 3/4 of the stop frequency. The output lags W samples.
#pragma once

#include <cstdint>
#include <vector>

namespace pc::detail {

class StepFilter {
  public:
    // For steps whose spectrum should end at stop_hz, at `rate` samples a
    // second: takes effect for the steps that follow; a new rate numbers the
    // samples anew, so the spreads under way are dropped and the level holds.
    void design(double stop_hz, uint32_t rate);

    // A render goes in three calls: move_to(first) names its first sample
    // (the samples since the last render's end nobody took), the steps up
    // to its last sample's tick follow, and render() adds the samples.
    void move_to(uint64_t first);
    // The level becomes `level` at virtual time `tick`; steps come in time
    // order, and one before the render's first sample takes effect there.
    void step(uint64_t tick, int32_t level);
    // Adds `count` samples from the first one move_to() named.
    void render(int32_t *out, int count);
    // The level holds at `level`; the spreads under way are dropped.
    void reset(int32_t level);

  private:
    void advance(uint64_t samples); // next_ moves on; the span with it
    void settle_oldest();           // the oldest step's spread is over

    static constexpr int phases = 64;
    static constexpr int block = 8;        // the spread's taps come in blocks of this many
    static constexpr int span_size = 4096; // more than a render's samples and a step's spread
    static constexpr int queue_size = 8192;

    double stop_hz_ = 0;
    uint32_t rate_ = 0;
    int width_ = 0;              // W: a step spreads over 2W samples (a whole number of blocks)
    std::vector<float> table_;   // (phases + 1) rows of 2W: the step's shape
    float span_[span_size] = {}; // what the steps add to samples next_, next_ + 1, ...
    uint64_t next_ = 0;          // the first sample not yet rendered (0 after a reset)
    int live_ = 0;               // span_ from here on is all 0

    // Where each step holds on its own (after its spread).
    struct Settle {
        uint64_t sample;
        int32_t delta;
    };
    Settle queue_[queue_size];
    int queue_first_ = 0, queue_count_ = 0;
    int32_t level_ = 0;   // the level of the last step given
    int32_t settled_ = 0; // the level held before the spreads under way
};

} // namespace pc::detail
