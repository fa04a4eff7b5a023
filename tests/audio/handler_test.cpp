// The mixing interrupt on hand-made buffers: copy-out, clipping, the order
// of the halves, the song cut-off, clocks and the load measurement.
#include <vector>

#include "audio/mod.h"
#include "audio/s3m.h"
#include "driver_fixture.h"

namespace {

// Calls sbint directly on small buffers owned by the fixture and checks what each call does. The
// accumulators are copied to one half of the DMA buffer and put back to 128, and dma_currentbuffer
// flips. Samples are added between two calls, which add() does here, so a sum shows up in the
// output one call later.
constexpr int len = 16;

class Handler : public Driver {
  protected:
    // 0x55 marks bytes sbint has not written, and 127 marks accumulators it has not reset to 128.
    std::vector<uint8_t> block = std::vector<uint8_t>(2 * len + 5, 0x55);
    std::vector<int16_t> accumulators = std::vector<int16_t>(len + 5, 127);

    void SetUp() override {
        Driver::SetUp();
        dma_bufferlen = len;
        dma_buffer[0] = block.data();
        dma_buffer[1] = block.data() + len;
        mix_buffer = accumulators.data();
        dsp_vers = 0x405; // auto-initialise: nothing to restart
        mod_on = s3m_on = 0;
    }
    void TearDown() override {
        mod_on = s3m_on = 0;
        mod_bytespertick = s3m_bytespertick = 0;
        Driver::TearDown();
    }

    // What a player does between two interrupts.
    void add(int16_t value) {
        for (int i = 0; i < len; i++) mix_buffer[i] = static_cast<int16_t>(mix_buffer[i] + value);
    }
    // ASSERT_EQ leaves only this helper at the first wrong byte; the calling test goes on.
    void expect_half(int half, uint8_t value) {
        for (int i = 0; i < len; i++) ASSERT_EQ(dma_buffer[half][i], value) << "byte " << i;
    }
};

TEST_F(Handler, NothingPlayingIsSilence) {
    sbint();
    // The index runs to len inclusive: 17 accumulators are reset for 16 bytes of output.
    for (int i = 0; i <= len; i++) EXPECT_EQ(mix_buffer[i], 128) << i;
    EXPECT_EQ(mix_buffer[len + 1], 127); // beyond the mix: untouched
    sbint();
    expect_half(1, 128);
}

TEST_F(Handler, SumsAreClippedAtCopyOut) {
    // The sums start from 128: 127 + 127 gives 382 and is held at 255, -128 - 128 gives -128 and
    // is held at 0.
    struct Case {
        int16_t first, second;
        uint8_t out;
    } cases[] = {
        {127, 127, 255}, {-128, -128, 0}, {127, -128, 127},
        {-128, 0, 0},    {127, 0, 255},   {0, 0, 128},
    };
    for (const Case &c : cases) {
        sbint();
        add(c.first);
        add(c.second);
        // Read before sbint flips it, so it names the half about to be filled.
        int half = dma_currentbuffer;
        sbint();
        expect_half(half, c.out);
    }
}

TEST_F(Handler, FilledHalfFollowsTheFlipFlopOrder) {
    struct Case {
        int16_t reverse, current, filled;
    } cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 0}};
    for (const Case &c : cases) {
        std::fill(block.begin(), block.end(), 0x55);
        debug_reverseflipflop = c.reverse;
        dma_currentbuffer = c.current;
        sbint();
        expect_half(c.filled, 127); // the start value of the accumulators
        expect_half(1 - c.filled, 0x55);
        EXPECT_EQ(dma_currentbuffer, 1 - c.current);
        // sbint left the accumulators at 128, so the next case needs its 127 back.
        std::fill(accumulators.begin(), accumulators.end(), 127);
    }
}

TEST_F(Handler, ShortTickStopsOnlyThatSong) {
    mod_on = s3m_on = 1;
    // A tick of 15 bytes is shorter than the 16 of a half and ends the song; one of exactly 16
    // still plays.
    mod_bytespertick = len - 1;
    s3m_bytespertick = len;
    sbint();
    EXPECT_EQ(mod_on, 0);
    EXPECT_EQ(s3m_on, 1);
}

TEST_F(Handler, ClocksCountInterrupts) {
    vinit = 1;
    vsyncclock = 7;
    sbint();
    sbint();
    EXPECT_EQ(vclock, 2u);
    EXPECT_EQ(vsyncclock, 9);
    EXPECT_EQ(vinit, 0);
}

TEST_F(Handler, RetraceSeenWhileMixingIsRecorded) {
    GadwickVSync(); // just after a retrace: none for a frame
    sbint();
    EXPECT_EQ(vsyncclock, 1);
    sync_on = 1;
    sbint();
    EXPECT_EQ(vsyncclock, 2);
    while (!(inportb(0x3DA) & 0x08)) pc::idle();
    sbint();
    // Without the retrace the clock would read 3.
    EXPECT_EQ(vsyncclock, 1001);
}

TEST_F(Handler, RetraceCheckEveryNBytes) {
    sync_on = 1;
    struct Case {
        uint16_t every, count;
    } cases[] = {{8, len}, {1, len}, {0, len}}; // 0: no division by it
    for (const Case &c : cases) {
        bytes_per_synccheck = c.every;
        syncbytecount = 0;
        sbint();
        EXPECT_EQ(syncbytecount, c.count) << c.every;
    }
}

TEST_F(Handler, OverheadHoldsTheDurationOfTheLastCall) {
    DSP_overhead = 1;
    InitTimerFunctions(); // counter 2 gate on for the stopwatch
    for (int i = 0; i < 3; i++) {
        uint64_t start = pc::now();
        sbint();
        uint64_t took = pc::now() - start;
        EXPECT_GT(DSP_overhead, 0);
        EXPECT_LE(DSP_overhead, took);
        // If sbint took 500 ticks, readings from 490 to 500 pass.
        EXPECT_GE(DSP_overhead + 10, took); // all but the stopwatch's own ports
    }
}

} // namespace
