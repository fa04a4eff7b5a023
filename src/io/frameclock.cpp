// TODO(issue 5): placeholder until the frame clock lands.
#include "io/frameclock.h"

volatile uint32_t zamclock;
volatile int16_t integritytest;
volatile int32_t integritycount;

void zamtimer() { zamclock = zamclock + 1; }
void framewait() { zamclock = 0; }
