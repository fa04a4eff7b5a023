// The DOS run time and PC services the game and the audio library see.
// Everything here behaves as on a real-mode PC; the machine behind it is
// the virtual PC of this folder.
#pragma once

#include <cstddef>
#include <cstdint>

using isr_t = void (*)();

// Port bus. Each access costs about a microsecond of bus time and is a
// yield point: due device events and interrupts are delivered here.
uint8_t inportb(uint16_t port);
void outportb(uint16_t port, uint8_t value);

// CPU interrupt flag. A pending interrupt is delivered at enable() or at
// the next yield point while enabled.
void disable();
void enable();

// Interrupt vector table (vectors 0..255).
isr_t getvect(int vector);
void setvect(int vector, isr_t isr);

// Far heap with a settable limit (pc::set_heap_limit) so out-of-memory
// paths can be exercised. farmalloc returns null when the request does not fit.
void *farmalloc(uint32_t bytes);
void farfree(void *block);
uint32_t farcoreleft();
// Linear (physical) address of a byte of a far-heap block: segment * 16 +
// offset of its far pointer. 0 for memory outside the far heap.
uint32_t far2linear(const void *p);

// Program termination with a DOS exit code. Unwinds to the host, which
// performs the shutdown and returns the code from the process.
[[noreturn]] void dosexit(int code);

// DOS environment (BLASTER ...). Null when not set.
const char *dosgetenv(const char *name);

// Calendar clock in seconds. It runs with virtual time, so a free-running
// run that starts it at a fixed value is reproducible.
uint32_t dostime();

// Text console (80 x 25, colour attributes). cprintf understands \r and \n
// as the console does; every line written is mirrored to standard output.
void clrscr();
void textcolor(int colour);
void textbackground(int colour);
void gotoxy(int x, int y);
int cprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// BIOS keyboard buffer: kbhit tests, getch waits (extended keys give 0,
// then the scan code). Both are yield points.
int kbhit();
int getch();

// PC speaker tone through PIT counter 2 and port 0x61.
void sound(unsigned hz);
void nosound();
