// The sample ring between the program and the audio device, and the
// stream that plays it at the device's clock.
#ifdef TUMBLOX_HAVE_SDL
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

#include "host/sdl/audio_ring.h"
#include "host/sdl/audio_stream.h"

namespace {

using sdl::AudioRing;
using sdl::AudioStream;

std::vector<int16_t> ramp(std::size_t n, int first) {
    std::vector<int16_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<int16_t>((first + i) % 30000);
    return v;
}

TEST(SdlAudioRing, InOrderAndAFullRingDropsWhatDoesNotFit) {
    auto ring = std::make_unique<AudioRing>();
    std::vector<int16_t> in = ramp(AudioRing::capacity + 50, 0);
    EXPECT_EQ(ring->push(in.data(), in.size()), AudioRing::capacity);
    EXPECT_EQ(ring->push(in.data(), 1), 0u);
    for (std::size_t i : {0ul, 1ul, AudioRing::capacity - 1}) EXPECT_EQ(ring->at(i), in[i]);
    ring->drop(AudioRing::capacity - 2);
    EXPECT_EQ(ring->at(0), in[AudioRing::capacity - 2]);
    EXPECT_EQ(ring->push(in.data(), 5), 5u); // room again, across the wrap
    EXPECT_EQ(ring->size(), 7u);
    EXPECT_EQ(ring->at(6), in[4]);
    EXPECT_EQ(ring->consumed(), AudioRing::capacity - 2);
}

// Callbacks of 256 samples at the nominal pace on an empty ring, until the
// stream knows the device's pace; `now` ends at the next callback.
void measure_pace(AudioStream &stream, AudioRing &ring, double &now) {
    std::vector<int16_t> out(256, 7);
    for (; now <= AudioStream::first_measure; now += 256.0 / 44100) {
        stream.fill(ring, out.data(), out.size(), now);
        ASSERT_EQ(out, std::vector<int16_t>(256, 0));
    }
}

TEST(SdlAudioStream, WaitsForThePaceAndTheTargetThenPlaysTheNewestInOrder) {
    auto ring = std::make_unique<AudioRing>();
    AudioStream stream;
    const auto target = static_cast<std::size_t>(AudioStream::base_target);
    std::vector<int16_t> in = ramp(target + 100, 1);
    ring->push(in.data(), in.size());
    std::vector<int16_t> out(256, 7);
    stream.fill(*ring, out.data(), out.size(), 0);
    EXPECT_EQ(out, std::vector<int16_t>(256, 0)); // the device's pace not known yet
    EXPECT_EQ(ring->size(), target);              // the oldest dropped meanwhile

    ring = std::make_unique<AudioRing>();
    AudioStream fresh;
    double now = 0;
    measure_pace(fresh, *ring, now);
    ring->push(in.data(), target - 1);
    fresh.fill(*ring, out.data(), out.size(), now);
    EXPECT_EQ(out, std::vector<int16_t>(256, 0)); // silence until there is enough
    ring->push(in.data() + target - 1, 101);
    fresh.fill(*ring, out.data(), out.size(), now + 256.0 / 44100);
    EXPECT_EQ(out, ramp(256, 101)); // the newest, at the target: no correction
    EXPECT_NEAR(fresh.step(), 1.0, 1e-9);
}

TEST(SdlAudioStream, RunningDryHoldsTheLastSampleAndStartsAgain) {
    auto ring = std::make_unique<AudioRing>();
    AudioStream stream;
    double now = 0;
    measure_pace(stream, *ring, now);
    std::vector<int16_t> in = ramp(static_cast<std::size_t>(AudioStream::base_target), 100);
    ring->push(in.data(), in.size());
    std::vector<int16_t> out(static_cast<std::size_t>(AudioStream::base_target) + 200);
    stream.fill(*ring, out.data(), out.size(), now);
    EXPECT_EQ(stream.underruns(), 1u);
    EXPECT_EQ(stream.target(), 1.5 * AudioStream::base_target); // more room from now on
    int16_t held = out.back();
    EXPECT_GE(held, 100 + AudioStream::base_target - 3);
    for (std::size_t i = 1; i < out.size(); ++i) ASSERT_GE(out[i], out[i - 1]);
    in = ramp(10, 1); // not enough to start again
    ring->push(in.data(), in.size());
    stream.fill(*ring, out.data(), 10, now + 0.02);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 10), std::vector<int16_t>(10, held));
}

// A triangle wave of period 40000 samples: a skipped or repeated stretch
// shows as a jump, whatever fraction the stream reads at.
int16_t triangle(uint64_t n) {
    const auto t = static_cast<int>(n % 40000);
    return static_cast<int16_t>(t < 20000 ? t : 40000 - t);
}

// The program delivers its samples in batches by the wall clock (when it
// sleeps, every 2 ms or so; at least once a frame), a little off it at
// times; the device takes 256 at a time by its own clock (a sound card's
// off by a little, the SDL dummy driver's by up to 16 %). From the start
// the ring stays near its target, neither running dry nor overflowing, the
// stream settles on the writer's rate, and the wave comes out whole:
// nothing dropped, nothing repeated.
TEST(SdlAudioStream, FollowsTheClocksWithoutGapsOrRepeats) {
    struct Case {
        double device, writer; // off the wall clock
        int batches;           // a second
    } cases[] = {{0, 0, 500},     {-0.1, 0, 500},     {-0.03, 0, 500},   {-0.003, 0, 500},
                 {0.003, 0, 500}, {0.03, 0, 500},     {0.16, 0, 500},    {0, -0.003, 500},
                 {0, 0.003, 500}, {0.16, -0.003, 70}, {-0.1, 0.003, 70}, {0.003, 0, 70}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.device << " " << c.writer << " " << c.batches);
        auto ring = std::make_unique<AudioRing>();
        AudioStream stream;
        const double writer_rate = 44100 * (1 + c.writer);
        const double callback_period = 256 / (44100 * (1 + c.device));
        uint64_t written = 0, frames = 0, consumed_at_half = 0;
        std::vector<int16_t> out(256);
        double previous = -1, wall_at_half = 0;
        int jumps = 0;
        std::size_t lowest = AudioRing::capacity, highest = 0;
        const int callbacks = static_cast<int>(60 / callback_period);
        for (int callback = 0; callback <= callbacks; ++callback) {
            double wall = callback * callback_period;
            for (; frames < static_cast<uint64_t>(wall * c.batches); ++frames) {
                auto due =
                    static_cast<uint64_t>(std::llround((frames + 1) * writer_rate / c.batches));
                std::vector<int16_t> batch(due - written);
                for (int16_t &s : batch) s = triangle(written++);
                ASSERT_EQ(ring->push(batch.data(), batch.size()), batch.size());
            }
            stream.fill(*ring, out.data(), out.size(), wall);
            if (callback == callbacks / 2) {
                consumed_at_half = ring->consumed();
                wall_at_half = wall;
            }
            for (int16_t s : out) {
                if (s == 0 && previous < 0) continue; // before the start
                // Neighbours on the triangle differ by the step, rounded.
                if (previous >= 0 && std::abs(s - previous) > 2) ++jumps;
                previous = s;
            }
            if (previous >= 0) { // playing
                lowest = std::min(lowest, ring->size());
                highest = std::max(highest, ring->size());
            }
        }
        EXPECT_EQ(stream.underruns(), 0u);
        EXPECT_EQ(jumps, 0);
        double rate = static_cast<double>(ring->consumed() - consumed_at_half) /
                      (callbacks * callback_period - wall_at_half);
        EXPECT_NEAR(rate / writer_rate, 1, 0.0002);
        // Batches of 2 ms keep it within half the target from the first
        // callback on; those of a frame swing it by more than that.
        if (c.batches == 500) {
            EXPECT_GT(lowest, AudioStream::base_target / 2);
        }
        EXPECT_LT(highest, 2 * AudioStream::base_target);
    }
}

// A stall of the program at 10 s: no samples for a while, then all it owes
// at once, as the virtual clock catches up with the wall clock. A short
// stall leaves the ring low, a long one runs it dry. Either way the pitch
// (the stream's step against the one it had settled on) bends by less than
// a listener hears while the ring comes back to its target.
TEST(SdlAudioStream, AStallBendsThePitchByLessThanIsHeard) {
    struct Case {
        double stall;
        uint64_t underruns;
    } cases[] = {{0.008, 0}, {0.1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stall);
        auto ring = std::make_unique<AudioRing>();
        AudioStream stream;
        const double callback_period = 256 / (44100 * 1.003);
        std::vector<int16_t> out(256), batch;
        uint64_t written = 0, frames = 0;
        double settled = 0, bend = 0;
        int before = 0;
        std::size_t waiting = 0;
        for (int callback = 0; callback * callback_period < 20; ++callback) {
            const double wall = callback * callback_period;
            const bool stalled = wall >= 10 && wall < 10 + c.stall;
            for (; !stalled && frames < static_cast<uint64_t>(wall * 500); ++frames) {
                batch.assign(std::llround((frames + 1) * 44100 / 500.0) - written, 0);
                written += batch.size();
                ASSERT_EQ(ring->push(batch.data(), batch.size()), batch.size());
            }
            waiting = ring->size();
            stream.fill(*ring, out.data(), out.size(), wall);
            if (wall >= 5 && wall < 10) { // the mean pitch it settled on
                settled += stream.step();
                before++;
            } else if (wall >= 10) {
                bend = std::max(bend, std::abs(stream.step() * before / settled - 1));
            }
        }
        EXPECT_EQ(stream.underruns(), c.underruns);
        EXPECT_LT(bend, 0.005);
        EXPECT_NEAR(static_cast<double>(waiting), stream.target(), stream.target() / 10);
    }
}

} // namespace
#endif
