// The sample ring between the program and the audio device, and the
// stream that plays it at the device's clock.
#ifdef TUMBLOX_HAVE_SDL
#include <gtest/gtest.h>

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

TEST(SdlAudioStream, WaitsForItsTargetThenPlaysInOrder) {
    auto ring = std::make_unique<AudioRing>();
    AudioStream stream;
    std::vector<int16_t> in = ramp(static_cast<std::size_t>(AudioStream::base_target) - 1, 1);
    ring->push(in.data(), in.size());
    std::vector<int16_t> out(256, 7);
    stream.fill(*ring, out.data(), out.size());
    EXPECT_EQ(out, std::vector<int16_t>(256, 0)); // silence until there is enough
    int16_t more = static_cast<int16_t>(AudioStream::base_target);
    ring->push(&more, 1);
    stream.fill(*ring, out.data(), out.size());
    EXPECT_EQ(out, ramp(256, 1)); // at the target: no correction
    EXPECT_EQ(stream.step(), 1.0);
}

TEST(SdlAudioStream, RunningDryHoldsTheLastSampleAndStartsAgain) {
    auto ring = std::make_unique<AudioRing>();
    AudioStream stream;
    std::vector<int16_t> in = ramp(static_cast<std::size_t>(AudioStream::base_target), 100);
    ring->push(in.data(), in.size());
    std::vector<int16_t> out(static_cast<std::size_t>(AudioStream::base_target) + 200);
    stream.fill(*ring, out.data(), out.size());
    EXPECT_EQ(stream.underruns(), 1u);
    EXPECT_EQ(stream.target(), 1.5 * AudioStream::base_target); // more room from now on
    int16_t held = out.back();
    EXPECT_GE(held, 100 + AudioStream::base_target - 3);
    for (std::size_t i = 1; i < out.size(); ++i) ASSERT_GE(out[i], out[i - 1]);
    in = ramp(10, 1); // not enough to start again
    ring->push(in.data(), in.size());
    stream.fill(*ring, out.data(), 10);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 10), std::vector<int16_t>(10, held));
}

// A triangle wave of period 40000 samples: a skipped or repeated stretch
// shows as a jump, whatever fraction the stream reads at.
int16_t triangle(uint64_t n) {
    const auto t = static_cast<int>(n % 40000);
    return static_cast<int16_t>(t < 20000 ? t : 40000 - t);
}

// The program delivers its samples in batches by its clock (when it sleeps,
// every 2 ms or so; at least once a frame), the device takes 256 at a time
// by its own, `drift` apart (a sound card's by a little, the SDL dummy
// driver's by up to 16 %). The
// ring neither runs dry nor overflows, the stream settles on the writer's
// rate, and the wave comes out whole: nothing dropped, nothing repeated.
TEST(SdlAudioStream, FollowsClockDriftWithoutGapsOrRepeats) {
    struct Case {
        double drift;
        int batches; // a second
    } cases[] = {{-0.1, 500}, {-0.03, 500}, {-0.003, 500}, {0, 500},   {0.003, 500},
                 {0.03, 500}, {0.1, 500},   {-0.003, 70},  {0.003, 70}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.drift << " " << c.batches);
        const double drift = c.drift;
        auto ring = std::make_unique<AudioRing>();
        AudioStream stream;
        const double writer_rate = 44100 * (1 + drift);
        uint64_t written = 0, frames = 0, consumed_at_half = 0;
        std::vector<int16_t> out(256);
        double previous = -1;
        int jumps = 0;
        const int callbacks = 44100 * 60 / 256;
        for (int callback = 1; callback <= callbacks; ++callback) {
            double wall = callback * 256.0 / 44100;
            for (; frames < static_cast<uint64_t>(wall * c.batches); ++frames) {
                auto due =
                    static_cast<uint64_t>(std::llround((frames + 1) * writer_rate / c.batches));
                std::vector<int16_t> batch(due - written);
                for (int16_t &s : batch) s = triangle(written++);
                ASSERT_EQ(ring->push(batch.data(), batch.size()), batch.size());
            }
            stream.fill(*ring, out.data(), out.size());
            if (callback == callbacks / 2) consumed_at_half = ring->consumed();
            for (int16_t s : out) {
                if (s == 0 && previous < 0) continue; // before the start
                // Neighbours on the triangle differ by the step, rounded.
                if (previous >= 0 && std::abs(s - previous) > 2) ++jumps;
                previous = s;
            }
        }
        EXPECT_EQ(stream.underruns(), 0u);
        EXPECT_EQ(jumps, 0);
        double rate = static_cast<double>(ring->consumed() - consumed_at_half) /
                      ((callbacks - callbacks / 2) * 256);
        EXPECT_NEAR(rate, 1 + drift, 0.0002);
        EXPECT_LT(ring->size(), 2 * AudioStream::base_target);
    }
}

} // namespace
#endif
