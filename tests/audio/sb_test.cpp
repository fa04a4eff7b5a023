// The driver against the virtual card: detection and its failures, the
// programmed rate, the output method per DSP version, start, stop and
// clean-up.
#include <string>
#include <vector>

#include "driver_fixture.h"

namespace {

// Sets up a virtual sound card, runs the driver against it and checks the driver's globals, the
// interrupt state and the heap. The fixture records both interrupt mask ports and all 256 vectors
// before a test acts, so later checks can show that probing or stopping put them back. Table tests
// run their cases inside one fixture, so each pass starts with resetsb and ends with SBCleanUp.
// Playing adds a pair inside that: GoGadwick after a successful SBSetUp, DropDeadGadwick before
// the clean-up.
class Card : public Driver {
  protected:
    uint8_t master = 0, slave = 0;
    std::vector<isr_t> vectors;

    void SetUp() override {
        Driver::SetUp();
        // Ports 0x21 and 0xA1 are the mask registers of the two interrupt controllers. They are
        // read after the base set-up, so the snapshot is the state every test starts from.
        master = inportb(0x21);
        slave = inportb(0xA1);
        for (int v = 0; v < 256; v++) vectors.push_back(getvect(v));
    }
    void card(int irq = 5, uint16_t port = 0x220, uint16_t version = 0x405,
              pc::CardFault fault = pc::CardFault::None, bool present = true) {
        pc::SoundCard c;
        c.present = present;
        c.port = port;
        c.irq = irq;
        c.dsp_version = version;
        c.fault = fault;
        pc::set_sound_card(c);
    }
    // Set-up and the probes leave masks and vectors as they found them.
    void expect_machine_untouched(const std::string &what) {
        EXPECT_EQ(inportb(0x21), master) << what;
        EXPECT_EQ(inportb(0xA1), slave) << what;
        // ASSERT leaves this helper at the first wrong vector, so one fault does not print up to
        // 256 failures. The calling test still goes on.
        for (int v = 0; v < 256; v++) ASSERT_EQ(getvect(v), vectors[v]) << what << " vector " << v;
    }
};

TEST_F(Card, FoundWhereverItIs) {
    struct Case {
        const char *name, *blaster;
        uint16_t port;
        int irq;
        uint16_t found_port, found_irq;
        int16_t err; // a failed attempt before the card was found
    } cases[] = {
        {"as BLASTER says", "A220 I5 D1 T6", 0x220, 5, 0x220, 5, 0},
        {"no BLASTER", nullptr, 0x220, 5, 0x220, 5, 0},
        {"second port", "A220 I5 D1 T6", 0x240, 5, 0x240, 5, 1},
        {"port out of range", "A300 I5 D1", 0x260, 5, 0x260, 5, 1},
        {"other IRQ", "A220 I5 D1 T6", 0x220, 7, 0x220, 7, 0},
        {"IRQ 2", "A220 I5 D1 T6", 0x220, 2, 0x220, 2, 0},
        {"IRQ through the cascade", "A220 I5 D1 T6", 0x220, 10, 0x220, 10, 0},
        {"BLASTER's own high IRQ", "A240 I11 D1 T6", 0x240, 11, 0x240, 11, 0},
    };
    for (const Case &c : cases) {
        // The fixture's SetUp runs once for the whole table, so without these resets a port, IRQ
        // or error found in one case would carry over into the next.
        resetsb();
        resettimer();
        pc::set_env("BLASTER", c.blaster);
        card(c.irq, c.port);
        EXPECT_EQ(SBSetUp(), 1) << c.name;
        EXPECT_EQ(io_addr, c.found_port) << c.name;
        EXPECT_EQ(intnr, c.found_irq) << c.name;
        // Success does not clear the error: with BLASTER naming 0x220 and the card at 0x240, the
        // set-up returns 1 and sberr keeps the 1 of the failed first port. A wrong IRQ in BLASTER
        // leaves no such trace.
        EXPECT_EQ(sberr, c.err) << c.name;
        EXPECT_EQ(dsp_vers, 0x405) << c.name;
        EXPECT_EQ(sample_rate, 11111) << c.name;
        EXPECT_EQ(vinit, 1) << c.name;
        expect_machine_untouched(c.name);
        SBCleanUp();
    }
}

TEST_F(Card, EveryFailureSaysWhy) {
    struct Case {
        const char *name;
        bool present;
        uint16_t port;
        pc::CardFault fault;
        uint32_t heap;
        int16_t err;
        const char *text;
    } cases[] = {
        // The last port probed is 0x260: its failure is the one reported.
        {"no card", false, 0x220, pc::CardFault::None, pc::default_heap_limit, 1,
         "Cannot detect DSP"},
        {"no 0xAA", true, 0x220, pc::CardFault::NoResetAnswer, pc::default_heap_limit, 1,
         "Cannot detect DSP"},
        {"no interrupt", true, 0x260, pc::CardFault::NoInterrupt, pc::default_heap_limit, 2,
         "Cannot find an open IRQ"},
        {"deaf after reset", true, 0x260, pc::CardFault::DeafAfterReset, pc::default_heap_limit, 2,
         "Cannot find an open IRQ"},
        {"no memory for the DMA block", true, 0x220, pc::CardFault::None, 100, 4,
         "Cannot allocate memory for DMA buffer"},
        {"no memory for the mix", true, 0x220, pc::CardFault::None, 200, 4,
         "Cannot allocate memory for DMA buffer"},
    };
    for (const Case &c : cases) {
        resetsb();
        resettimer();
        pc::set_env("BLASTER", "A260 I5 D1 T6");
        // A limit of 100 bytes cannot hold even the 133-byte DMA block (2 * 64 + 5). With 200 that
        // block fits but the mix buffer no longer does, which reaches the second allocation
        // failure. The free space is read after the limit is set, so the comparison at the end is
        // made under the same limit.
        pc::set_heap_limit(c.heap);
        uint32_t before = farcoreleft();
        card(5, c.port, 0x405, c.fault, c.present);
        EXPECT_EQ(sberr, 0) << c.name;
        uint64_t start = pc::now();
        EXPECT_EQ(SBSetUp(), 0) << c.name;
        // The bound is five seconds of the virtual clock, which pc::now counts in PIT ticks.
        EXPECT_LT(pc::now() - start, 5ull * pc::pit_hz) << c.name; // no hang
        EXPECT_EQ(sberr, c.err) << c.name;
        EXPECT_STREQ(errname[sberr], c.text) << c.name;
        expect_machine_untouched(c.name);
        if (c.err == 2) {
            EXPECT_EQ(intnr, 15) << c.name; // the last line tried
        }
        // Clean-up must also work after a failed set-up: in the case where only the second
        // allocation fails, the first block has to be given back for the heap to match.
        SBCleanUp();
        EXPECT_EQ(farcoreleft(), before) << c.name;
    }
}

// The rates that come out are 1000000 / n for a whole n, with fractions dropped. Asking for 11000
// gives n = 90 and so 11111; 44100 gives n = 22 and so 45454. Requests outside the card's range
// are clamped first: 2000 becomes 4000, 60000 ends at 45454, and version 0x105 goes no higher than
// 22222.
TEST_F(Card, RateAsProgrammed) {
    struct Case {
        uint16_t version, asked, got;
    } cases[] = {
        {0x405, 11000, 11111}, {0x405, 22000, 22222}, {0x105, 30000, 22222},
        {0x302, 30000, 30303}, {0x405, 2000, 4000},   {0x405, 60000, 45454},
        {0x405, 44100, 45454}, {0x105, 44100, 22222}, {0x201, 22050, 22222},
    };
    for (const Case &c : cases) {
        resetsb();
        card(5, 0x220, c.version);
        ASSERT_EQ(SBSetUp(), 1);
        EXPECT_EQ(SetSampleRate(c.asked), c.got) << c.version << " " << c.asked;
        EXPECT_EQ(sample_rate, c.got);
        SBCleanUp();
    }
}

// A force of -1 leaves the half order to the DSP version: 0 for 0x105 and 0x201, 1 for 0x302 and
// 0x405. Forcing 0 or 1 overrides that. A lowdsp of 0x200 makes the 0x405 card run as 0x200, half
// order included. The control bytes 0x48 and 0x58 differ only in bit 4, the auto-initialise bit of
// the DMA controller's mode byte.
TEST_F(Card, OutputMethodAndHalfOrderPerVersion) {
    struct Case {
        uint16_t version;
        int16_t lowdsp, force;
        uint8_t controlbyte;
        int16_t reverse;
        uint16_t used;
    } cases[] = {
        {0x105, 0, -1, 0x48, 0, 0x105},     {0x201, 0, -1, 0x58, 0, 0x201},
        {0x302, 0, -1, 0x58, 1, 0x302},     {0x405, 0, -1, 0x58, 1, 0x405},
        {0x405, 0x200, -1, 0x58, 0, 0x200}, {0x302, 0, 0, 0x58, 0, 0x302},
        {0x201, 0, 1, 0x58, 1, 0x201},
    };
    for (const Case &c : cases) {
        resetsb();
        card(5, 0x220, c.version);
        // Both switches are set after resetsb and before SBSetUp, so the reset cannot undo them
        // and the set-up already sees them.
        debug_lowdsp = c.lowdsp;
        debug_forceflipflop = c.force;
        ASSERT_EQ(SBSetUp(), 1);
        GoGadwick();
        EXPECT_GE(vclock, 1u); // the first interrupt has run
        EXPECT_EQ(dsp_vers, c.used);
        EXPECT_EQ(dma_controlbyte, c.controlbyte) << c.version;
        EXPECT_EQ(debug_reverseflipflop, c.reverse) << c.version << " " << c.force;
        run_for(pc::pit_hz);
        // One interrupt per half: 11111 / 64 a second.
        EXPECT_NEAR(vclock, 2 + 11111.0 / 64, 2) << c.version << " " << c.lowdsp;
        DropDeadGadwick();
        SBCleanUp();
    }
}

TEST_F(Card, StopGivesTheLineBackAndCleanUpTheMemory) {
    card();
    uint32_t free = farcoreleft();
    ASSERT_EQ(SBSetUp(), 1);
    GoGadwick();
    // IRQ 5 arrives at vector 8 + 5 = 0x0D, and bit 5 (0x20) of the mask port must be clear for
    // the line to be open.
    EXPECT_EQ(getvect(0x0D), handlerint);
    EXPECT_EQ(inportb(0x21) & 0x20, 0);
    run_for(pc::pit_hz / 10);
    DropDeadGadwick();
    expect_machine_untouched("after the stop");
    // The clock of interrupts must stand still from here on, although the virtual machine runs for
    // another tenth of a second.
    uint32_t stopped = vclock;
    run_for(pc::pit_hz / 10);
    EXPECT_EQ(vclock, stopped);
    SBCleanUp();
    EXPECT_EQ(farcoreleft(), free);
    EXPECT_EQ(mix_buffer, nullptr);

    // A stop without a start (the watchdog's exit) leaves the vector alone.
    DropDeadGadwick();
    expect_machine_untouched("stop without a start");
}

// First fit puts the DMA block where it would cross a 64 KB page; it is
// placed so that both halves lie in one page, and the card plays them.
TEST_F(Card, DmaHalvesNeverCrossAPage) {
    card();
    // Two halves of 64 samples and 5 spare bytes, the request whose first-fit position the loop
    // below steers.
    const uint32_t bytes = 2 * 64 + 5;
    auto crosses = [](const void *p, uint32_t n) {
        uint32_t linear = far2long(p);
        // The last byte is at linear + n - 1, so a block ending exactly on a page boundary does
        // not count as crossing. One of 133 bytes at 0xFFF0 ends at 0x10074 and does.
        return (linear >> 16) != ((linear + n - 1) >> 16);
    };
    std::vector<void *> filler;
    // Each pass tries where a block of this size would land, frees it and, if it lies in one page,
    // takes 16 bytes to push the next try upwards. The loop ends with the bad spot free, so the
    // driver's own allocation meets it. If the heap runs out first, the assertion ends the test.
    for (;;) {
        void *probe = farmalloc(bytes);
        ASSERT_NE(probe, nullptr);
        bool bad = crosses(probe, bytes);
        farfree(probe);
        if (bad) break;
        filler.push_back(farmalloc(16));
    }
    ASSERT_EQ(SBSetUp(), 1);
    EXPECT_FALSE(crosses(dma_buffer[0], 2 * dma_bufferlen));
    EXPECT_EQ(dma_buffer[1], dma_buffer[0] + dma_bufferlen);
    GoGadwick();
    run_for(pc::pit_hz / 10);
    // A tenth of a second at 11111 / 64 interrupts a second gives about 17.
    EXPECT_GT(vclock, 15u);
    DropDeadGadwick();
    SBCleanUp();
    for (void *p : filler) farfree(p);
}

// The last byte written to the port; -1 lies outside the range of a byte and so means that nothing
// was written.
int mpu_command = -1;
void mpu_out(uint16_t, uint8_t value) {
    mpu_command = value;
}

TEST_F(Card, MpuResetOnlyWhenAsked) {
    pc::map_ports(0x331, 0x331, nullptr, mpu_out);
    MPUExit();
    EXPECT_EQ(mpu_command, -1);
    // The same call sends the reset byte 0xFF only once this flag is set.
    mpu_available = 1;
    MPUExit();
    EXPECT_EQ(mpu_command, 0xFF);
}

} // namespace
