// The frame clock, advanced by the timer interrupt, and the start-up
// watchdog of the sound set-up.
#pragma once

#include <cstdint>

extern volatile uint32_t zamclock;
extern volatile int16_t integritytest;
extern volatile int32_t integritycount;

// The timer-0 routine, installed at zamtimer_divisor PIT ticks a tick.
constexpr uint16_t zamtimer_divisor = 1181;
void zamtimer();
// The frame wait of the game segment: wait while zamclock < gamespeed
// (not at all in turbo), then restart the clock.
void framewait();

// Back to the program-start state (tests).
void resetframeclock();
