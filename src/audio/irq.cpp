// Interrupt lines of the card: vectors and the mask bits of the two
// interrupt controllers (lines 0-7 on the master, 8-15 on the slave).
#include "audio/sb.h"
#include "audio/timer.h"

namespace {

constexpr uint16_t master_command = 0x20, master_mask = 0x21;
constexpr uint16_t slave_command = 0xA0, slave_mask = 0xA1;
constexpr uint8_t eoi = 0x20;

uint16_t maskport(int line) {
    return line < 8 ? master_mask : slave_mask;
}

uint8_t maskbit(int line) {
    return static_cast<uint8_t>(1 << (line & 7));
}

} // namespace

int int2vect(int line) {
    return line < 8 ? line + 8 : line + 0x68;
}

void enableint(int line) {
    outportb(maskport(line), inportb(maskport(line)) & ~maskbit(line));
}

void disableint(int line) {
    outportb(maskport(line), inportb(maskport(line)) | maskbit(line));
}

void testdisableint(int line, uint8_t *mask) {
    *mask |= maskbit(line);
}

void sbsetvector() {
    vdisable();
    oldsbvector = getvect(int2vect(intnr));
    setvect(int2vect(intnr), handlerint);
    enableint(intnr);
    venable();
}

// Only a vector that was saved is given back: the watchdog's exit may come
// before output ever started.
void sbremovevector() {
    vdisable();
    disableint(intnr);
    if (oldsbvector) {
        setvect(int2vect(intnr), oldsbvector);
        oldsbvector = nullptr;
    }
    venable();
}

void ackint() {
    (void)inportb(io_addr + 0x0E);
    outportb(master_command, eoi);
    outportb(slave_command, eoi);
}
