/*
 * Turns timed level steps into band-limited samples. design() tabulates the shape of a unit step
 * at 64 positions between samples; step() adds that shape, scaled by the change in level, into
 * span_ and queues the change; render() adds span_ to settled_, which takes over each change once
 * its spread has passed. span_ is indexed from next_, so advance() moves both together. design()
 * has to come before the first step that changes the level, since table_ is empty until then.
 */
#include "pc/step_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pc/machine.h"

namespace pc::detail {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double stop_db = 65;
constexpr double beta = 0.1102 * (stop_db - 8.7); // Kaiser's rule for the window
constexpr int max_width = 400;
constexpr int lanes = 4;
using Lanes = float __attribute__((vector_size(lanes * sizeof(float))));

// The zeroth-order modified Bessel function, by its series.
double bessel0(double x) {
    // Each term is the one before times (x / 2k) squared, so no factorials are needed; the loop
    // ends once a term is too small to alter the sum.
    double sum = 1, term = 1;
    for (int k = 1; k < 50; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

} // namespace

void StepFilter::design(double stop_hz, uint32_t rate) {
    if (stop_hz == stop_hz_ && rate == rate_) return;
    if (rate != rate_) reset(level_);
    stop_hz_ = stop_hz;
    rate_ = rate;
    const double stop = std::min(stop_hz, rate / 2.0) / rate; // cycles a sample
    const double transition = stop / 4, cutoff = stop - transition / 2;
    // Kaiser's estimate of the taps for the stopband over that transition.
    const int taps = static_cast<int>(std::ceil((stop_db - 7.95) / (14.36 * transition)));
    // Rounded up to whole blocks, so that 2W divides by `lanes`. With a stop at half the rate, the
    // transition is 0.125 and taps is 32, which gives W = 16.
    width_ = std::clamp((taps + block - 1) / block * block / 2, block / 2, max_width);

    // The impulse on a fine grid over [-W, W], summed into the step.
    const int points = 2 * width_ * phases + 1;
    std::vector<double> step(points);
    double sum = 0, last = 0;
    for (int i = 0; i < points; ++i) {
        const double s = static_cast<double>(i) / phases - width_;
        const double x = 2 * cutoff * s;
        const double sinc = x == 0 ? 1 : std::sin(pi * x) / (pi * x);
        const double r = s / width_;
        const double window = bessel0(beta * std::sqrt(std::max(0.0, 1 - r * r))) / bessel0(beta);
        const double h = 2 * cutoff * sinc * window;
        // Trapezoid rule over a grid step of 1 / phases. The first point adds nothing, so the step
        // starts from exactly 0.
        if (i) sum += (h + last) / (2 * phases);
        last = h;
        step[i] = sum;
    }
    // The extra row, p = phases, is row 0 one sample later; it gives step() a second row to
    // interpolate with when phase is 63. Dividing by `sum` makes the finished step reach 1.
    table_.assign(static_cast<std::size_t>(phases + 1) * 2 * width_, 0);
    for (int p = 0; p <= phases; ++p)
        for (int j = 0; j < 2 * width_; ++j)
            table_[static_cast<std::size_t>(p) * 2 * width_ + j] =
                static_cast<float>(step[static_cast<std::size_t>(j) * phases + p] / sum);
}

void StepFilter::step(uint64_t tick, int32_t level) {
    const int32_t delta = level - level_;
    if (delta == 0) return;
    level_ = level;
    // The first sample at or after the step, and how far after it that is.
    const uint64_t scaled = tick * rate_;
    uint64_t at = (scaled + pit_hz - 1) / pit_hz;
    double fraction = static_cast<double>(at * pit_hz - scaled) / pit_hz;
    if (at < next_) { // late news: it takes effect at once
        at = next_;
        fraction = 0;
    }
    const double position = fraction * phases;
    const int phase = std::min(static_cast<int>(position), phases - 1);
    const float between = static_cast<float>(position - phase);
    const float *a = &table_[static_cast<std::size_t>(phase) * 2 * width_];
    const float *b = a + 2 * width_;
    const auto d = static_cast<float>(delta);
    // The step must fall close enough to next_ for its 2W taps to fit in span_.
    float *to = span_ + (at - next_);
    live_ = std::max(live_, static_cast<int>(at - next_) + 2 * width_);
    for (int j = 0; j < 2 * width_; j += lanes) { // four taps at once
        Lanes va, vb, vt;
        std::memcpy(&va, a + j, sizeof va);
        std::memcpy(&vb, b + j, sizeof vb);
        std::memcpy(&vt, to + j, sizeof vt);
        vt += d * (va + between * (vb - va));
        std::memcpy(to + j, &vt, sizeof vt);
    }
    if (queue_count_ == queue_size) settle_oldest(); // never with the audio out's chunks
    // With at = 100 and W = 16, samples 100 to 131 take the change from span_, and from 132 on
    // settled_ holds all of it.
    queue_[(queue_first_ + queue_count_++) % queue_size] = {at + 2 * width_, delta};
}

void StepFilter::move_to(uint64_t first) {
    if (first > next_) advance(first - next_);
}

void StepFilter::render(int32_t *out, int count) {
    for (int i = 0; i < count; ++i) {
        while (queue_count_ && queue_[queue_first_].sample <= next_ + i) settle_oldest();
        out[i] += settled_ + static_cast<int32_t>(std::lrint(span_[i]));
    }
    advance(static_cast<uint64_t>(count));
}

void StepFilter::settle_oldest() {
    settled_ += queue_[queue_first_].delta;
    queue_first_ = (queue_first_ + 1) % queue_size;
    --queue_count_;
}

void StepFilter::advance(uint64_t samples) {
    // Only the first live_ entries can be nonzero, so a longer move just clears those. With live_
    // = 40 and 10 samples, 30 entries move down and entries 30 to 39 are zeroed, which keeps
    // everything from live_ on at 0.
    const int n = static_cast<int>(std::min<uint64_t>(samples, live_));
    std::copy(span_ + n, span_ + live_, span_);
    std::fill(span_ + live_ - n, span_ + live_, 0.0f);
    live_ -= n;
    next_ += samples;
}

void StepFilter::reset(int32_t level) {
    std::fill(std::begin(span_), std::end(span_), 0.0f);
    live_ = 0;
    queue_first_ = queue_count_ = 0;
    level_ = settled_ = level;
    next_ = 0;
}

} // namespace pc::detail
