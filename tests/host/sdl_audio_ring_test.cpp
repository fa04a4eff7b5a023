// The sample ring between the program and the audio device, and the
// stream that plays it at the device's clock.
#ifdef TUMBLOX_HAVE_SDL
#include <gtest/gtest.h>

#include <cmath>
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
    std::vector<int16_t> in = ramp(static_cast<std::size_t>(AudioStream::target) - 1, 1);
    ring->push(in.data(), in.size());
    std::vector<int16_t> out(256, 7);
    stream.fill(*ring, out.data(), out.size());
    EXPECT_EQ(out, std::vector<int16_t>(256, 0)); // silence until there is enough
    int16_t more = static_cast<int16_t>(AudioStream::target);
    ring->push(&more, 1);
    stream.fill(*ring, out.data(), out.size());
    EXPECT_EQ(out, ramp(256, 1)); // at the target: no correction
    EXPECT_EQ(stream.step(), 1.0);
}

TEST(SdlAudioStream, RunningDryHoldsTheLastSampleAndStartsAgain) {
    auto ring = std::make_unique<AudioRing>();
    AudioStream stream;
    std::vector<int16_t> in = ramp(static_cast<std::size_t>(AudioStream::target), 100);
    ring->push(in.data(), in.size());
    std::vector<int16_t> out(1000);
    stream.fill(*ring, out.data(), out.size());
    EXPECT_EQ(stream.underruns(), 1u);
    int16_t held = out.back();
    EXPECT_GE(held, 100 + AudioStream::target - 3);
    for (std::size_t i = 1; i < out.size(); ++i) ASSERT_GE(out[i], out[i - 1]);
    in = ramp(10, 1); // not enough to start again
    ring->push(in.data(), in.size());
    stream.fill(*ring, out.data(), 10);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 10), std::vector<int16_t>(10, held));
}

// The program delivers a frame's samples 70 times a second by its clock,
// the device takes 256 samples at a time by its own, `drift` apart. The
// ring neither runs dry nor overflows, the stream settles on the writer's
// rate, and a ramp comes out as a ramp: nothing dropped, nothing repeated.
TEST(SdlAudioStream, FollowsClockDriftWithoutGapsOrRepeats) {
    for (double drift : {-0.003, 0.0, 0.003}) {
        SCOPED_TRACE(drift);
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
            for (; frames < static_cast<uint64_t>(wall * 70); ++frames) {
                auto due = static_cast<uint64_t>(std::llround((frames + 1) * writer_rate / 70));
                std::vector<int16_t> batch(due - written);
                for (int16_t &s : batch) s = static_cast<int16_t>(written++ % 20000);
                ASSERT_EQ(ring->push(batch.data(), batch.size()), batch.size());
            }
            stream.fill(*ring, out.data(), out.size());
            if (callback == callbacks / 2) consumed_at_half = ring->consumed();
            for (int16_t s : out) {
                if (s == 0 && previous < 0) continue;    // before the start
                bool wrap = s < 100 || previous > 19900; // the ramp starts again
                double d = s - previous;
                if (previous >= 0 && !wrap && (d < 0 || d > 2)) ++jumps; // rounding: 0, 1 or 2
                previous = s;
            }
        }
        EXPECT_EQ(stream.underruns(), 0u);
        EXPECT_EQ(jumps, 0);
        double rate =
            static_cast<double>(ring->consumed() - consumed_at_half) / (callbacks / 2 * 256);
        EXPECT_NEAR(rate, 1 + drift, 0.0002);
        EXPECT_LT(ring->size(), 2 * AudioStream::target);
    }
}

} // namespace
#endif
