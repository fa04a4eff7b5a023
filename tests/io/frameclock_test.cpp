// The frame clock on the fast timer, the frame wait and the watchdog.
#include <gtest/gtest.h>

#include <string>

#include "audio/timer.h"
#include "engine/records.h"
#include "io/frameclock.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace {

// The same divisor is written out in SetUp for InstallTimer0, and the two have to stay equal or
// the tick counts below no longer match the interrupts.
constexpr uint64_t tick = 1181; // PIT input ticks per frame-clock tick

// Takes PIT input ticks, so callers multiply by `tick` to wait in frame-clock ticks.
void run_for_ticks(uint64_t ticks) {
    uint64_t end = pc::now() + ticks;
    while (pc::now() < end) pc::idle();
}

std::string text_row(int row) {
    std::string line;
    for (int x = 0; x < pc::text_columns; x++)
        line += static_cast<char>(pc::vga_text()[row * pc::text_columns + x] & 0xFF);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return line.substr(0, line.find_last_not_of(' ') + 1);
}

class FrameClock : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::reset();
        // Read before InstallTimer0 replaces vector 8; the watchdog test compares against it.
        bios_timer = getvect(8);
        pc::set_pacing(pc::Pacing::FreeRunning);
        resettimer();
        resetrecords();
        resetframeclock();
        InstallTimer0(1181, zamtimer);
    }
    void TearDown() override { RemoveTimer0(); }
    isr_t bios_timer = nullptr;
};

// Ten clock ticks of 1181 make a frame of 11810 PIT ticks, and 1193182 / 11810 is about 101.03.
// Over ten seconds one frame more or less shifts the average by just 0.1.
TEST_F(FrameClock, DefaultSpeedGives101FramesASecond) {
    ASSERT_EQ(gamespeed, 10);
    uint64_t end = pc::now() + 10 * uint64_t{pc::pit_hz};
    int frames = 0;
    while (pc::now() < end) {
        framewait();
        frames++;
    }
    EXPECT_NEAR(frames / 10.0, 101.0, 1.0);
}

TEST_F(FrameClock, WorkCountsTowardsTheFrameButExcessIsNotCarried) {
    framewait();
    uint64_t start = pc::now();
    // Four ticks of work leave six to wait.
    run_for_ticks(4 * tick);
    framewait();
    EXPECT_NEAR(static_cast<double>(pc::now() - start), 10.0 * tick, tick);

    start = pc::now();
    // Fifteen ticks already exceed the ten of a frame, so framewait adds nothing and the five
    // spare ticks are dropped.
    run_for_ticks(15 * tick);
    framewait();
    EXPECT_NEAR(static_cast<double>(pc::now() - start), 15.0 * tick, tick);
    EXPECT_EQ(zamclock, 0u);

    // The next frame is a full one again.
    start = pc::now();
    framewait();
    EXPECT_NEAR(static_cast<double>(pc::now() - start), 10.0 * tick, tick);
}

TEST_F(FrameClock, UnpacedFramesTakeNoTime) {
    struct Case {
        const char *name;
        int16_t speed, turbo, stress;
        uint32_t clock_after;
    };
    const Case cases[] = {
        {"gamespeed 0", 0, 0, 0, 0},
        {"turbo still restarts the clock", 10, 1, 0, 0},
        {"stress mode leaves the clock alone", 10, 0, 1, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gamespeed = c.speed;
        turbo = c.turbo;
        stressmode = c.stress;
        zamclock = 3;
        uint64_t start = pc::now();
        for (int i = 0; i < 100; i++) framewait();
        EXPECT_EQ(pc::now(), start);
        EXPECT_EQ(zamclock, c.clock_after);
    }
}

TEST_F(FrameClock, LongPauseEndsTheWaitAtOnce) {
    // As a signed number this is negative, and its low 16 bits are 5; either reading would be
    // below 10 and make framewait wait.
    zamclock = 0x80000005u; // compared on all 32 bits
    uint64_t start = pc::now();
    framewait();
    EXPECT_EQ(pc::now(), start);
    EXPECT_EQ(zamclock, 0u);
}

TEST_F(FrameClock, DisarmedWatchdogNeverFires) {
    integritytest = 1;
    // The extra half tick puts the check between two interrupts, so a small overshoot cannot
    // change the count.
    run_for_ticks(2999 * tick + tick / 2);
    EXPECT_EQ(integritycount, 2999);
    // One unarmed tick clears the count, so armed ticks add up only while they are consecutive.
    integritytest = 0;
    run_for_ticks(tick);
    EXPECT_EQ(integritycount, 0);
    run_for_ticks(5000 * tick);
    EXPECT_EQ(integritycount, 0);
}

TEST_F(FrameClock, WatchdogEndsTheProgramAfter3000ArmedTicks) {
    integritytest = 1;
    run_for_ticks(3000 * tick + tick / 2);
    EXPECT_EQ(integritycount, 3000);
    try {
        // The 3001st armed tick ends the program; the exit arrives as an exception thrown through
        // the idle loop.
        run_for_ticks(tick);
        FAIL() << "the watchdog did not fire";
    } catch (const pc::Exit &exit) {
        EXPECT_EQ(exit.code, 1);
    }
    EXPECT_EQ(getvect(8), bios_timer);
    int row = 0;
    while (row < pc::text_rows &&
           text_row(row) != "ZOINKS!  The Sound Blaster Routines are failing in a big way.")
        row++;
    // Also catches a message that was not found, since row is then text_rows, and keeps the rows
    // read below on the screen.
    ASSERT_LT(row + 5, pc::text_rows) << "message not on the text screen";
    EXPECT_EQ(text_row(row + 1), "Read the file TROUBLE.TXT for help in correcting the problem.");
    EXPECT_EQ(text_row(row + 2), "");
    EXPECT_EQ(text_row(row + 3),
              "The system may be unstable at this point, so you should probably");
    EXPECT_EQ(text_row(row + 4), "shut down and restart before attempting to run Tumblox again.");
}

} // namespace
