// Timer services of the audio library: nested interrupt disabling, the
// calibrated delay loop, the counter-2 stopwatch and the fast timer 0 that
// calls a callback on every tick and keeps the old 18.2 Hz routine fed.
#include "audio/timer.h"

#include "pc/dos.h"

namespace {

// PIT ports and the 8259 end-of-interrupt command.
constexpr uint16_t pit_counter0 = 0x40;
constexpr uint16_t pit_counter2 = 0x42;
constexpr uint16_t pit_control = 0x43;
constexpr uint16_t system_control = 0x61; // bit 0 counter-2 gate, bit 1 speaker data
constexpr uint16_t pic_command = 0x20;
constexpr uint8_t eoi = 0x20;
// Nothing answers on the POST diagnostic port; reading it just takes a
// bus cycle, which is what one step of the delay loop is.
constexpr uint16_t delay_port = 0x80;

// A divisor below this makes timer0step overflow 16 bits (or divide by 0).
constexpr uint16_t min_divisor = 101;

uint16_t timerraw;
uint16_t timerelapsed;
void (*timer0func)();
uint16_t timer0step;
uint16_t timer0acc;
isr_t oldtimer0;
int16_t disabled;

void delay_step() {
    (void)inportb(delay_port);
}

void timer0isr() {
    timer0func();
    if (timer0acc < 100) {
        timer0acc = static_cast<uint16_t>(timer0acc + timer0step);
        oldtimer0();
    } else {
        outportb(pic_command, eoi);
    }
    timer0acc = static_cast<uint16_t>(timer0acc - 100);
}

void set_timer0_divisor(uint16_t divisor) {
    outportb(pit_control, 0x36); // counter 0, low then high byte, mode 3, binary
    outportb(pit_counter0, divisor & 0xFF);
    outportb(pit_counter0, divisor >> 8);
}

} // namespace

uint16_t tval = 11000;
uint16_t mscount;

void vdisable() {
    if (disabled == 0) disable();
    disabled++;
}

// An unmatched venable must not push the depth below 0, or the next
// vdisable would leave interrupts on.
void venable() {
    if (disabled == 0) return;
    if (--disabled == 0) enable();
}

void dbprintf(const char *, ...) {}

void InitTimerFunctions() {
    uint8_t control = inportb(system_control);
    outportb(system_control, (control & ~0x02) | 0x01);
    measure();
}

void measure() {
    vdisable();
    TimerOn();
    mdelay(10000);
    tval = TimerOff();
    venable();
    mscount = mcalc(990);
    dbprintf("SBSetUp() - measure [tval: %u] [ms: %u]\n", tval, mscount);
}

uint16_t mcalc(uint16_t microseconds) {
    uint32_t ticks = tval ? tval : 1;
    uint32_t steps = static_cast<uint32_t>(microseconds) * 11940u / ticks;
    return steps > 0xFFFF ? 0xFFFF : static_cast<uint16_t>(steps);
}

void mdelay(uint16_t steps) {
    do delay_step();
    while (--steps);
}

// Before calibration mscount is 0, which mdelay would take as 65536
// steps; the uncalibrated estimate stands in until measure has run.
void MilliDelay(uint16_t ms) {
    uint16_t steps = mscount ? mscount : mcalc(990);
    while (ms--) mdelay(steps);
}

void MicroDelay(uint16_t us) {
    mdelay(mcalc(us));
}

void TimerOn() {
    outportb(pit_control, 0xB0); // counter 2, low then high byte, mode 0, binary
    outportb(pit_counter2, 0xFF);
    outportb(pit_counter2, 0xFF);
}

uint16_t TimerOff() {
    outportb(pit_control, 0x80); // latch counter 2
    uint8_t low = inportb(pit_counter2);
    uint8_t high = inportb(pit_counter2);
    timerraw = static_cast<uint16_t>(low | high << 8);
    timerelapsed = static_cast<uint16_t>(0xFFFF - timerraw);
    return timerelapsed;
}

void InstallTimer0(uint16_t divisor, void (*callback)()) {
    if (!callback || divisor < min_divisor) return;
    timer0func = callback;
    timer0step = static_cast<uint16_t>(6553600u / divisor);
    timer0acc = 0;
    set_timer0_divisor(divisor);
    isr_t current = getvect(8);
    if (current != timer0isr) oldtimer0 = current;
    setvect(8, timer0isr);
}

void RemoveTimer0() {
    if (!oldtimer0) return;
    set_timer0_divisor(0); // 65536: the standard 18.2 Hz
    setvect(8, oldtimer0);
}

void resettimer() {
    tval = 11000;
    mscount = 0;
    timerraw = 0;
    timerelapsed = 0;
    timer0func = nullptr;
    timer0step = 0;
    timer0acc = 0;
    oldtimer0 = nullptr;
    disabled = 0;
}
