// Timer services on the virtual PC's interval timer and interrupt controller.
#include <gtest/gtest.h>

#include "audio/timer.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

// Runs the timer services on the virtual PC and measures them with its clock, which counts PIT
// ticks. Two counters carry the results: one for the callback given to InstallTimer0, one for the
// routine that held vector 8 before it. The fixture clears both and puts that earlier routine in
// place before a test installs anything, because the driver has to save it, chain to it and
// restore it. The delay and stopwatch tests time their calls on the same clock.
int callbacks;
int chained;

void count_callback() {
    callbacks++;
}

// Stands in for the BIOS timer routine: counts and acknowledges the PIC.
void old_routine() {
    chained++;
    // The end-of-interrupt command. Once RemoveTimer0 has put this routine back it is the sole
    // handler, and without the command the controller would deliver no further timer interrupt.
    outportb(0x20, 0x20);
}

void run_for_ticks(uint64_t ticks) {
    uint64_t end = pc::now() + ticks;
    while (pc::now() < end) pc::idle();
}

void run_for_seconds(int seconds) {
    run_for_ticks(uint64_t{pc::pit_hz} * seconds);
}

template <typename F> uint64_t ticks_taken(F &&work) {
    uint64_t start = pc::now();
    work();
    return pc::now() - start;
}

class Timer : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::reset();
        pc::set_pacing(pc::Pacing::FreeRunning);
        resettimer();
        callbacks = 0;
        chained = 0;
        setvect(8, old_routine);
    }
    // Runs after a failed assertion too, and does no harm when the test has already removed the
    // timer.
    void TearDown() override { RemoveTimer0(); }
};

TEST_F(Timer, FastTimerCallsBackAndChainsAt18Hz) {
    InstallTimer0(1181, count_callback);
    EXPECT_NE(getvect(8), &old_routine);
    run_for_seconds(100);
    // The PIT's 1193182 ticks a second divided by 1181 give about 1010 callbacks. The old routine
    // expects a tick every 65536, so about one callback in 55 chains to it.
    EXPECT_NEAR(callbacks / 100.0, 1010.0, 1.0);
    EXPECT_NEAR(chained / 100.0, 18.2, 0.1);

    RemoveTimer0();
    EXPECT_EQ(getvect(8), &old_routine);
    int before = callbacks;
    chained = 0;
    run_for_seconds(100);
    EXPECT_EQ(callbacks, before);
    EXPECT_NEAR(chained / 100.0, 18.2, 0.1);
}

// At a divisor of 65535 the timer is already as slow as the old routine expects, about 18.2 a
// second or 54 in three seconds, so no callback may pass without chaining.
TEST_F(Timer, SlowestDivisorChainsEveryTick) {
    InstallTimer0(65535, count_callback);
    run_for_seconds(3);
    EXPECT_GT(callbacks, 50);
    EXPECT_EQ(chained, callbacks);
}

TEST_F(Timer, BadInstallsAndEarlyRemoveAreIgnored) {
    InstallTimer0(1181, nullptr);
    EXPECT_EQ(getvect(8), &old_routine);
    InstallTimer0(100, count_callback); // step would not fit 16 bits
    InstallTimer0(0, count_callback);
    EXPECT_EQ(getvect(8), &old_routine);
    RemoveTimer0();
    EXPECT_EQ(getvect(8), &old_routine);
    run_for_seconds(1);
    EXPECT_EQ(callbacks, 0);
}

TEST_F(Timer, SecondInstallKeepsTheOriginalRoutine) {
    InstallTimer0(1181, count_callback);
    // The vector now holds the driver's own handler. If this call saved it as the old routine,
    // RemoveTimer0 would restore the wrong one. The rate does change, to 1193182 / 2362, or about
    // 505 a second.
    InstallTimer0(2362, count_callback);
    run_for_seconds(2);
    EXPECT_NEAR(callbacks / 2.0, 505.1, 1.0);
    RemoveTimer0();
    EXPECT_EQ(getvect(8), &old_routine);
    RemoveTimer0(); // restores the same vector again
    EXPECT_EQ(getvect(8), &old_routine);
}

TEST_F(Timer, NestedDisableHoldsInterruptsUntilTheLastEnable) {
    InstallTimer0(1181, count_callback);
    run_for_ticks(5000);
    vdisable();
    vdisable();
    // Two disables and one enable leave one disable open, so interrupts stay held.
    venable();
    int before = callbacks;
    run_for_ticks(20000); // about 17 timer periods
    EXPECT_EQ(callbacks, before);
    venable();
    // The controller remembers a single request per line, so the 17 or so periods missed arrive as
    // one callback.
    EXPECT_EQ(callbacks, before + 1); // the pending tick arrives at once
    run_for_ticks(20000);
    EXPECT_GT(callbacks, before + 10);

    // An unmatched venable does not spoil the next vdisable.
    venable();
    vdisable();
    before = callbacks;
    run_for_ticks(20000);
    EXPECT_EQ(callbacks, before);
    venable();
}

// The steps are us * 11940 / tval, with the fraction dropped: 990 * 11940 / 11000 gives 1074. With
// tval 181 the result is 65307 and still fits 16 bits; with 180 it would be 65670 and is held at
// 65535.
TEST(TimerMath, McalcConvertsMicrosecondsToSteps) {
    struct Case {
        uint16_t tval, us, steps;
    };
    const Case cases[] = {
        {11000, 990, 1074},                                        // before calibration
        {11940, 1000, 1000}, {181, 990, 65307}, {180, 990, 65535}, // too fast: clamped
        {1, 65535, 65535},   {0, 1, 11940},                        // floor of 1 for tval
        {11000, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tval);
        tval = c.tval;
        EXPECT_EQ(mcalc(c.us), c.steps);
    }
    // This test has no fixture to tidy up after it, and tval is a global of the driver.
    resettimer();
}

TEST_F(Timer, CalibrationIsStableAndMakesMillisecondsLast990Microseconds) {
    InitTimerFunctions();
    uint16_t first = tval;
    EXPECT_EQ(mscount, mcalc(990));
    InitTimerFunctions();
    EXPECT_EQ(tval, first);
    EXPECT_GT(tval, 1000); // 10000 steps take far more than 1000 PIT ticks

    double ms = ticks_taken([] { MilliDelay(100); }) * 1000.0 / pc::pit_hz;
    EXPECT_NEAR(ms, 99.0, 1.0);
    double us = ticks_taken([] { MicroDelay(5000); }) * 1e6 / pc::pit_hz;
    EXPECT_NEAR(us, 5000.0, 50.0);
    // Zero milliseconds must return at once, although mdelay itself takes 0 as 65536 steps.
    EXPECT_EQ(ticks_taken([] { MilliDelay(0); }), 0u);
}

TEST_F(Timer, MdelayZeroRuns65536Steps) {
    uint64_t half = ticks_taken([] { mdelay(32768); });
    uint64_t full = ticks_taken([] { mdelay(0); });
    EXPECT_NEAR(static_cast<double>(full), 2.0 * half, 2.0);
    // Two delays of no length would also pass the ratio check above.
    EXPECT_GT(half, 0u);
}

// No InitTimerFunctions here: the delay runs on the value resettimer leaves, hence the wide limits
// of 5 to 20 ms for 10.
TEST_F(Timer, UncalibratedMilliDelayStillWaitsAboutAMillisecond) {
    double ms = ticks_taken([] { MilliDelay(10); }) * 1000.0 / pc::pit_hz;
    EXPECT_GT(ms, 5.0);
    EXPECT_LT(ms, 20.0);
}

TEST_F(Timer, StopwatchCountsPitTicks) {
    InitTimerFunctions();
    TimerOn();
    EXPECT_LT(TimerOff(), 20);

    TimerOn();
    uint64_t start = pc::now();
    run_for_ticks(11932); // 10 ms
    // Measured, not taken as 11932, since the idle loop can run past its target.
    double elapsed = static_cast<double>(pc::now() - start);
    EXPECT_NEAR(TimerOff(), elapsed, 5.0);
}

} // namespace
