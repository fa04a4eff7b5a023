// TODO(issue 5): placeholder until the timer services land.
#include "audio/timer.h"

uint16_t tval = 1;
uint32_t mscount;

void vdisable() {}
void venable() {}
void dbprintf(const char *, ...) {}
void InitTimerFunctions() {}
void measure() {}
uint16_t mcalc(uint16_t us) { return us; }
void mdelay(uint16_t) {}
void MilliDelay(uint16_t) {}
void MicroDelay(uint16_t) {}
void TimerOn() {}
uint16_t TimerOff() { return 0; }
void InstallTimer0(uint16_t, void (*)()) {}
void RemoveTimer0() {}
