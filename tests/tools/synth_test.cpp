// The effect synthesizer: its description language and what it renders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "synth.h"

namespace {

// Wraps the text in a string stream because synth::parse reads from a stream. What it throws
// passes straight through, so the refusal test can catch it here.
std::vector<synth::Effect> parse(const std::string &text) {
    std::istringstream in(text);
    return synth::parse(in);
}

TEST(Synth, BadDescriptionsAreRefused) {
    const char *bad[] = {
        "sine 100 100 1 0 0.1 0 1\n",                                 // a voice before any effect
        "effect 0 100 50\n",                                          // no role
        "effect 0 zero 50 a role\n",                                  // no size
        "effect 0 100 a role\n",                                      // no peak
        "effect 0 100 128 a role\n",                                  // a peak past 127
        "effect 0 100 0 a role\n",                                    // no peak at all
        "effect 0 100 50 a role\nhum 100 100 1 0 0.1 0 1\n",          // unknown wave
        "effect 0 100 50 a role\nsine 100 100 1 0\n",                 // missing fields
        "effect 0 100 50 a role\nsine 100 100 1 0 0 0 1\n",           // no length
        "effect 0 100 50 a role\nsine 100 100 1 0 0.1 0 1 echo 3\n",  // unknown option
        "effect 0 100 50 a role\nsine 100 100 1 0 0.1 0 1 lowpass\n", // option without value
    };
    // The parser must throw std::runtime_error or a type derived from it. Another exception, or
    // none, fails the case and prints its text.
    for (const char *text : bad) EXPECT_THROW(parse(text), std::runtime_error) << text;
}

TEST(Synth, EffectsRenderAtTheirSizeAndPeak) {
    auto effects = parse("# two effects\n"
                         "effect 0 1100 40 a tone # of 0.1 s\n"
                         "sine 1000 1000 0.3 0 0.1 0.001 1\n"
                         "effect 1 500 127 late noise\n"
                         "noise 0 0 1 0.02 0.5 0 1 lowpass 2000 tremolo 5\n"
                         "effect 2 50 90 nothing in time\n"
                         "square 100 100 1 1.0 0.1 0 1\n");
    // An assertion that stops the test, since the lines below index effects 0 to 2.
    ASSERT_EQ(effects.size(), 3u);
    EXPECT_EQ(effects[0].role, "a tone");
    std::vector<int8_t> tone = synth::render(effects[0]);
    ASSERT_EQ(tone.size(), 1100u);
    // The peak in the heading is met exactly, whatever the mix of voices would have reached by
    // itself.
    EXPECT_EQ(*std::max_element(tone.begin(), tone.end()), 40);
    int crossings = 0;
    // Counts sign changes, with zero taken as positive. 100 cycles cross twice each, which gives
    // 200, and the tolerance of 4 allows for the two ends.
    for (size_t i = 1; i < tone.size(); i++) crossings += (tone[i - 1] < 0) != (tone[i] < 0);
    EXPECT_NEAR(crossings, 200, 4); // 1000 Hz for 0.1 s

    std::vector<int8_t> noise = synth::render(effects[1]);
    // Rendering again must give the same noise, so the random source cannot carry state from one
    // call to the next.
    EXPECT_EQ(noise, synth::render(effects[1]));
    auto [low, high] = std::minmax_element(noise.begin(), noise.end());
    // The peak may lie on either side of zero. Negating promotes int8_t to int, so a low of -128
    // becomes 128 and would be noticed.
    EXPECT_EQ(std::max(-*low, int{*high}), 127);
    // 1100 samples for 0.1 s means 11000 a second, so 0.02 s is 220 samples.
    for (int i = 0; i < 220; i++) ASSERT_EQ(noise[i], 0) << i; // starts at 0.02 s
    // The voice starts at 1.0 s, long after the 50 samples end. Scaling to the peak must cope with
    // a silent buffer and leave it at zero.
    EXPECT_EQ(synth::render(effects[2]), std::vector<int8_t>(50, 0));
}

} // namespace
