// TODO(issue 2): placeholder virtual PC until the real one lands.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "pc/dos.h"
#include "pc/machine.h"

namespace {
// Advances only on port accesses and idle(), so a loop polling now() without either never sees
// time pass.
uint64_t ticks = 0;
isr_t vectors[256];
}  // namespace

uint8_t inportb(uint16_t) { ticks += 1; return 0xFF; }
void outportb(uint16_t, uint8_t) { ticks += 1; }
void disable() {}
void enable() {}
// The mask keeps any int within the 256 slots: 0x108 reads slot 8.
isr_t getvect(int v) { return vectors[v & 255]; }
void setvect(int v, isr_t isr) { vectors[v & 255] = isr; }
// The block comes zeroed; 0 bytes becomes 1 because calloc may answer a zero size with null, which
// looks like failure.
void *farmalloc(uint32_t bytes) { return std::calloc(1, bytes ? bytes : 1); }
void farfree(void *block) { std::free(block); }
uint32_t farcoreleft() { return 400000; }
void dosexit(int code) { std::exit(code); }
const char *dosgetenv(const char *) { return nullptr; }
void clrscr() {}
void textcolor(int) {}
void textbackground(int) {}
void gotoxy(int, int) {}
int cprintf(const char *format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = std::vprintf(format, ap);
    va_end(ap);
    return n;
}
int kbhit() { return 0; }
// Returns Escape at once, without waiting, even though kbhit() reports no key.
int getch() { return 27; }
void sound(unsigned) {}
void nosound() {}

namespace pc {
uint64_t now() { return ticks; }
void idle() { ticks += 12; }
}  // namespace pc
