// The sample ring between the program and the audio device.
#ifdef TUMBLOX_HAVE_SDL
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "host/sdl/audio_ring.h"

namespace {

using sdl::AudioRing;

std::vector<int16_t> ramp(std::size_t n, int16_t first) {
    std::vector<int16_t> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

TEST(SdlAudioRing, WaitsForThePrimeThenPlaysInOrder) {
    auto ring = std::make_unique<AudioRing>();
    std::vector<int16_t> out(256, 7);
    std::vector<int16_t> in = ramp(AudioRing::prime - 1, 1);
    ring->push(in.data(), in.size());
    ring->pop(out.data(), out.size());
    EXPECT_EQ(out, std::vector<int16_t>(256, 0)); // silence until primed
    EXPECT_EQ(ring->size(), AudioRing::prime - 1);

    int16_t more = static_cast<int16_t>(AudioRing::prime);
    ring->push(&more, 1);
    ring->pop(out.data(), out.size());
    EXPECT_EQ(out, ramp(256, 1));
    ring->pop(out.data(), out.size());
    EXPECT_EQ(out, ramp(256, 257));
}

TEST(SdlAudioRing, RunningDryPadsWithSilenceAndPrimesAgain) {
    auto ring = std::make_unique<AudioRing>();
    std::vector<int16_t> in = ramp(AudioRing::prime + 100, 1);
    ring->push(in.data(), in.size());
    std::vector<int16_t> out(AudioRing::prime);
    ring->pop(out.data(), out.size());
    out.resize(200);
    ring->pop(out.data(), out.size()); // 100 left: played, then silence
    std::vector<int16_t> expected = ramp(100, static_cast<int16_t>(AudioRing::prime + 1));
    expected.resize(200, 0);
    EXPECT_EQ(out, expected);

    in = ramp(10, 1); // not enough to start again
    ring->push(in.data(), in.size());
    ring->pop(out.data(), 10);
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 10), std::vector<int16_t>(10, 0));
}

TEST(SdlAudioRing, AFullRingDropsWhatDoesNotFit) {
    auto ring = std::make_unique<AudioRing>();
    std::vector<int16_t> in = ramp(AudioRing::capacity + 50, 0);
    EXPECT_EQ(ring->push(in.data(), in.size()), AudioRing::capacity);
    EXPECT_EQ(ring->push(in.data(), 1), 0u);
    std::vector<int16_t> out(AudioRing::capacity);
    ring->pop(out.data(), out.size());
    EXPECT_EQ(out, ramp(AudioRing::capacity, 0));
    EXPECT_EQ(ring->push(in.data(), 5), 5u); // room again, across the wrap
    EXPECT_EQ(ring->size(), 5u);
}

} // namespace
#endif
