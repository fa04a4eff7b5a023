// A known signal through the real interrupt path on each DSP version: what
// the card plays must be the signal without a gap or a repeated half.
#include <cstdio>
#include <string>
#include <vector>

#include "driver_fixture.h"
#include "pc/audio.h"
#include "pc/host.h"
#include "support/capture.h"

namespace {

// A ramp whose neighbouring samples always differ, so that every byte the
// card plays shows in the audio out as a change of level.
uint8_t signal(uint32_t n) {
    return static_cast<uint8_t>(20 + n % 200);
}

uint32_t mixed;

// The interrupt as a player extends it: mix, then add the signal.
void signalint() {
    sbint();
    for (int i = 0; i < dma_bufferlen; i++)
        mix_buffer[i] = static_cast<int16_t>(mix_buffer[i] + signal(mixed++) - 128);
}

struct Dsp {
    uint16_t version;
    int16_t forceflipflop;
};

class Playback : public Driver, public ::testing::WithParamInterface<Dsp> {};

TEST_P(Playback, SixtySecondsOfTheSignalWithoutGapOrRepeat) {
    pc::SoundCard card;
    card.dsp_version = GetParam().version;
    debug_forceflipflop = GetParam().forceflipflop;
    pc::set_sound_card(card);
    pc::set_env("BLASTER", "A220 I5 D1 T6");
    Capture capture;
    pc::set_host(&capture);
    pc::set_card_filter(false); // each byte held for its period, as the card sends it

    ASSERT_EQ(SBSetUp(), 1);
    ASSERT_EQ(SetSampleRate(22000), 22222);
    mixed = 0;
    handlerint = signalint;
    GoGadwick();
    run_for(60ull * pc::pit_hz);
    DropDeadGadwick();
    SBCleanUp();
    run_for(pc::pit_hz / 10);
    pc::set_host(nullptr);

    std::vector<uint8_t> played = played_bytes(capture.samples);
    size_t first = 0;
    while (first < played.size() && played[first] != signal(0)) first++;
    ASSERT_LT(first, played.size());
    size_t count = played.size() - first;
    // Everything but the halves still in the buffers at the stop.
    const uint32_t expected = 60u * 22222 - 4 * dma_bufferlen;
    EXPECT_GT(count, expected);
    EXPECT_LE(count, mixed);
    for (size_t i = 0; i + 1 < count; i++)
        ASSERT_EQ(played[first + i], signal(static_cast<uint32_t>(i))) << "byte " << i;
}

// Each version in the order the driver chooses for it, and 2.01 also in
// the reversed order of the later cards.
INSTANTIATE_TEST_SUITE_P(Dsp, Playback,
                         ::testing::Values(Dsp{0x105, -1}, Dsp{0x201, -1}, Dsp{0x201, 1},
                                           Dsp{0x302, -1}, Dsp{0x405, -1}),
                         [](const auto &info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "v%03X%s", info.param.version,
                                           info.param.forceflipflop == 1 ? "reversed" : "");
                             return std::string(name);
                         });

} // namespace
