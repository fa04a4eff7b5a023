// The frame clock: one tick per timer-0 interrupt (about 1010 a second),
// counted up by zamtimer and restarted by the game segment after each
// frame. The same callback is the watchdog of the sound start-up.
#include "io/frameclock.h"

#include "audio/sb.h"
#include "audio/timer.h"
#include "engine/records.h"
#include "kit/kit.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

constexpr int32_t watchdog_ticks = 3000;

// The console moves down on \n without returning to column 1, so each
// line ends in \r\n.
constexpr const char *watchdog_message =
    "\r\nZOINKS!  The Sound Blaster Routines are failing in a big way.\r\n"
    "Read the file TROUBLE.TXT for help in correcting the problem.\r\n\r\n"
    "The system may be unstable at this point, so you should probably\r\n"
    "shut down and restart before attempting to run Tumblox again.\r\n\r\n";

[[noreturn]] void watchdog_fired() {
    restext();
    cprintf("%s", watchdog_message);
    RemoveTimer0();
    DropDeadGadwick();
    SBCleanUp();
    dosexit(1);
}

} // namespace

volatile uint32_t zamclock;
volatile int16_t integritytest;
volatile int32_t integritycount;

void zamtimer() {
    zamclock = zamclock + 1;
    if (integritytest == 0) {
        integritycount = 0;
        return;
    }
    integritycount = integritycount + 1;
    if (integritycount > watchdog_ticks) watchdog_fired();
}

void framewait() {
    if (stressmode) return;
    if (!turbo)
        while (static_cast<int64_t>(zamclock) < gamespeed) pc::idle();
    zamclock = 0;
}

void resetframeclock() {
    zamclock = 0;
    integritytest = 0;
    integritycount = 0;
}
