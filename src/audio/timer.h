// Timer services: nested interrupt disabling, calibrated delays, the
// counter-2 stopwatch and the fast timer-0 interrupt with its callback.
#pragma once

#include <cstdint>

extern uint16_t tval;
extern uint16_t mscount;

void vdisable();
void venable();
void dbprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void InitTimerFunctions();
void measure();
uint16_t mcalc(uint16_t microseconds);
void mdelay(uint16_t steps);
void MilliDelay(uint16_t ms);
void MicroDelay(uint16_t us);
void TimerOn();
uint16_t TimerOff();
void InstallTimer0(uint16_t divisor, void (*callback)());
void RemoveTimer0();

// Back to the program-start state (tests).
void resettimer();
