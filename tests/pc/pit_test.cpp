// The interval timer: counter 0 rates into IRQ0 and the BIOS clock,
// counter 2 as a stopwatch, port 0x61 and the retrace bit's timing.
#include "machine_fixture.h"

namespace {

// Shared by the tests that install count_tick and not cleared by it, so each of them zeroes it
// before counting.
int ticks;
void count_tick() {
    ++ticks;
    // End of interrupt to the controller; without it IRQ0 stays in service and no second tick
    // would arrive.
    outportb(0x20, 0x20);
}

// The control word must select low/high access, since the divisor always follows as two writes,
// low byte first.
void program_counter0(uint8_t control, uint16_t divisor) {
    outportb(0x43, control);
    outportb(0x40, divisor & 0xFF);
    outportb(0x40, divisor >> 8);
}

uint16_t read_counter2_latched() {
    // Latching first makes both bytes belong to one count, even if the running counter borrows
    // from its high byte between the reads.
    outportb(0x43, 0x80);
    uint8_t lo = inportb(0x42);
    return static_cast<uint16_t>(lo | inportb(0x42) << 8);
}

using Pit = Machine;

TEST_F(Pit, BiosClockRunsAt18Point2Hz) {
    run_for(pc::pit_hz * 10ull);
    EXPECT_EQ(pc::bios_ticks(), 182u); // 10 s * 1193182 / 65536 = 182.07
}

TEST_F(Pit, Counter0RateRaisesIrq0EachPeriod) {
    struct Case {
        uint8_t control;
        uint16_t divisor;
        int per_second;
    };
    // Whole periods in one second: 1193182 / 1181 = 1010.3 and 1193182 / 11931 = 100.007; divisor
    // 0 counts as 65536, giving 18.2.
    const Case cases[] = {{0x36, 1181, 1010}, {0x34, 11931, 100}, {0x36, 0, 18}};
    for (const Case &c : cases) {
        pc::reset();
        setvect(8, count_tick);
        program_counter0(c.control, c.divisor);
        ticks = 0;
        run_for(pc::pit_hz);
        EXPECT_EQ(ticks, c.per_second) << "divisor " << c.divisor;
    }
}

TEST_F(Pit, Mode0InterruptsOnceAtTerminalCount) {
    setvect(8, count_tick);
    ticks = 0;
    program_counter0(0x30, 1000); // loaded one tick ago
    // 1 + 998 = 999 ticks, one short of the terminal count.
    run_for(998);
    EXPECT_EQ(ticks, 0);
    // A periodic mode would interrupt about 1193 times in this second; mode 0 does not reload.
    run_for(pc::pit_hz);
    EXPECT_EQ(ticks, 1);
}

TEST_F(Pit, NewCountWithoutControlWordWaitsForThePeriodEnd) {
    setvect(8, count_tick);
    program_counter0(0x36, 10000);
    uint64_t start = pc::now();
    run_for(5000);
    // Halfway through the period: the running 10000 still finishes, and only the next period lasts
    // 1000.
    outportb(0x40, 1000 & 0xFF);
    outportb(0x40, 1000 >> 8);
    ticks = 0;
    while (ticks == 0) pc::idle();
    EXPECT_NEAR(static_cast<double>(pc::now() - start), 10000, 2);
    uint64_t first = pc::now();
    while (ticks == 1) pc::idle();
    EXPECT_NEAR(static_cast<double>(pc::now() - first), 1000, 2);
}

TEST_F(Pit, StopwatchCountsDownFromFFFF) {
    outportb(0x61, (inportb(0x61) & ~0x02) | 0x01); // gate on, speaker off
    outportb(0x43, 0xB0);
    outportb(0x42, 0xFF);
    outportb(0x42, 0xFF);
    uint64_t start = pc::now();
    run_for(5000);
    uint64_t expected = 0xFFFF - (pc::now() - start);
    uint16_t count = read_counter2_latched();
    EXPECT_NEAR(count, static_cast<double>(expected), 2);
}

TEST_F(Pit, LatchHoldsTheCountUntilRead) {
    outportb(0x61, 0x01);
    outportb(0x43, 0xB0);
    outportb(0x42, 0xFF);
    outportb(0x42, 0xFF);
    // Latched right after loading, so the 3000 ticks that follow must not show in the first read.
    outportb(0x43, 0x80);
    run_for(3000);
    uint16_t latched = static_cast<uint16_t>(inportb(0x42) | inportb(0x42) << 8);
    uint16_t later = read_counter2_latched();
    EXPECT_GT(latched, 0xFFFF - 10);
    // Reading both bytes released the latch, so a new latch command captures the live count.
    EXPECT_LT(later, 0xFFFF - 2990);
}

TEST_F(Pit, ReadBackCommandLatchesCountAndStatus) {
    outportb(0x61, 0x01);
    outportb(0x43, 0xB0);
    outportb(0x42, 0x34);
    outportb(0x42, 0x12);
    outportb(0x43, 0xC8); // read-back: count and status of counter 2
    run_for(500);
    // With both latched, the status byte comes out before the count's two bytes.
    uint8_t status = inportb(0x42);
    // The mask drops the output level and null-count bits, which are not part of the programmed
    // mode.
    EXPECT_EQ(status & 0x3F, 0x30); // low/high access, mode 0, binary
    uint16_t count = static_cast<uint16_t>(inportb(0x42) | inportb(0x42) << 8);
    EXPECT_NEAR(count, 0x1234, 3);
}

TEST_F(Pit, GateLowPausesTheStopwatch) {
    outportb(0x61, 0x01);
    outportb(0x43, 0xB0);
    outportb(0x42, 0xFF);
    outportb(0x42, 0xFF);
    outportb(0x61, 0x00);
    uint16_t paused = read_counter2_latched();
    run_for(10000);
    // Exact equality, with no tolerance for port access time, because a closed gate stops the
    // count altogether.
    EXPECT_EQ(read_counter2_latched(), paused);
}

TEST_F(Pit, Port61ShowsCounter2OutputAndRefreshToggle) {
    outportb(0x43, 0xB6);
    outportb(0x42, 100);
    outportb(0x42, 0);
    outportb(0x61, 0x01);
    int out_changes = 0, refresh_changes = 0;
    uint8_t last = inportb(0x61);
    for (int i = 0; i < 1000; ++i) {
        uint8_t v = inportb(0x61);
        // Counts edges both ways: the output flips every 50 ticks, so 1000 ticks give 20.
        out_changes += ((v ^ last) & 0x20) != 0;
        refresh_changes += ((v ^ last) & 0x10) != 0;
        last = v;
    }
    // 1000 reads, one tick each, of a 100-tick square wave.
    EXPECT_NEAR(out_changes, 20, 1);
    EXPECT_NEAR(refresh_changes, 1000 / 18, 2);
    EXPECT_EQ(last & 0x03, 0x01);
}

TEST_F(Pit, RetraceAt70HzForAFractionOfTheFrame) {
    int starts = 0;
    uint64_t in_retrace = 0, samples = 0;
    // Starting from the current level keeps a retrace already under way from counting as a start.
    bool was = inportb(0x3DA) & 0x08;
    uint64_t end = pc::now() + pc::pit_hz;
    // The port reads themselves advance the virtual clock, which is what ends this loop.
    while (pc::now() < end) {
        bool is = inportb(0x3DA) & 0x08;
        starts += is && !was;
        in_retrace += is;
        ++samples;
        was = is;
    }
    EXPECT_NEAR(starts, 70, 1);
    EXPECT_NEAR(static_cast<double>(in_retrace) / samples, 0.05, 0.005);
}

} // namespace
