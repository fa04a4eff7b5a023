// Retrace wait, frame measurement, interrupt load, vectors and masks.
#include "driver_fixture.h"

namespace {

using Vsync = Driver;

// Bit 3 of the VGA status port 0x3DA is set while the vertical retrace runs.
bool inretrace() {
    return inportb(0x3DA) & 0x08;
}

TEST_F(Vsync, WaitEndsAtTheEndOfTheNextRetrace) {
    GadwickVSync(); // aligned just after a retrace
    uint64_t start = pc::now();
    // A count of 3 is still too small to cut the wait short, so the call lasts one whole frame and
    // leaves the count at 0.
    vsyncclock = 3;
    GadwickVSync();
    EXPECT_NEAR(static_cast<double>(pc::now() - start), pc::pit_hz / 70.0, 30.0);
    EXPECT_FALSE(inretrace());
    EXPECT_EQ(vsyncclock, 0);
}

TEST_F(Vsync, RetraceSeenByTheInterruptEndsTheWaitAtOnce) {
    GadwickVSync();
    uint64_t start = pc::now();
    // With the count at 1000 the same call returns in under 10 ticks, and it clears the count here
    // too.
    vsyncclock = 1000;
    GadwickVSync();
    EXPECT_LT(pc::now() - start, 10u);
    EXPECT_EQ(vsyncclock, 0);
}

TEST_F(Vsync, FramePeriodInSoundInterrupts) {
    struct Case {
        uint16_t rate, bufferlen, toolong;
    } cases[] = {
        // 17045 ticks a frame: 17045 * rate / 1193000 / bufferlen + 1
        {11111, 64, 3},
        {22222, 64, 5},
        {45454, 32, 21},
        {4000, 256, 1},
    };
    // For 11111 Hz and 64 samples: 17045 * 11111 / 1193000 is 158 samples a frame, which is 2
    // whole half-buffers, plus 1 gives 3.
    for (const Case &c : cases) {
        sample_rate = c.rate;
        dma_bufferlen = c.bufferlen;
        TimeVSync();
        EXPECT_EQ(vsync_toolong, c.toolong) << c.rate << " Hz, " << c.bufferlen;
    }
}

TEST_F(Vsync, InterruptLoadInTenthsOfAPercent) {
    struct Case {
        uint16_t rate, bufferlen, ticks, load;
    } cases[] = {
        {11111, 64, 0, 0},         {11111, 64, 100, 14},
        {11111, 64, 6871, 999},    // just under one half-buffer's time
        {45454, 64, 65535, 39014}, // the product needs all 32 bits
        {22222, 128, 1193, 173},
    };
    // A half-buffer of 64 samples at 11111 Hz lasts about 6871 ticks, so 100 ticks are 14.5
    // thousandths of it, cut to 14.
    for (const Case &c : cases) {
        sample_rate = c.rate;
        dma_bufferlen = c.bufferlen;
        EXPECT_EQ(PercentOverhead(c.ticks), c.load) << c.rate << " " << c.ticks;
    }
}

TEST_F(Vsync, VectorsOfBothControllers) {
    const int lines[] = {0, 2, 5, 7, 8, 10, 15};
    const int vectors[] = {0x08, 0x0A, 0x0D, 0x0F, 0x70, 0x72, 0x77};
    for (int i = 0; i < 7; i++) EXPECT_EQ(int2vect(lines[i]), vectors[i]) << lines[i];
}

TEST_F(Vsync, MasksTouchOnlyTheLineAsked) {
    outportb(0x21, 0xA5);
    outportb(0xA1, 0x5A);
    enableint(5);
    EXPECT_EQ(inportb(0x21), 0x85);
    enableint(11);
    EXPECT_EQ(inportb(0xA1), 0x52);
    EXPECT_EQ(inportb(0x21), 0x85);
    disableint(5);
    disableint(8);
    EXPECT_EQ(inportb(0x21), 0xA5);
    EXPECT_EQ(inportb(0xA1), 0x53);

    // This variant sets bit 3 in the caller's byte and leaves the controller's own mask as it was.
    uint8_t mask = 0x10;
    testdisableint(3, &mask);
    EXPECT_EQ(mask, 0x18);
    EXPECT_EQ(inportb(0x21), 0xA5);
}

} // namespace
