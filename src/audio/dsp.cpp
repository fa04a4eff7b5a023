// The DSP's port handshake: reset, command and data bytes, version.
#include "audio/sb.h"
#include "audio/timer.h"

namespace {

// Offsets from io_addr.
constexpr uint16_t dsp_reset = 0x06;
constexpr uint16_t dsp_read = 0x0A;
constexpr uint16_t dsp_write = 0x0C;  // reading it: bit 7 = busy
constexpr uint16_t dsp_status = 0x0E; // bit 7 = data ready

constexpr uint8_t dsp_ready_answer = 0xAA;
constexpr int reset_reads = 50;

// A working DSP is ready within microseconds. A dead one would hold the
// waits forever, also on the way out of the program after the watchdog
// has fired, so they give up after this many polls (about 55 ms).
constexpr uint32_t patience = 0xFFFF;

} // namespace

void DSPWrite(uint8_t value) {
    for (uint32_t polls = 0; polls < patience; polls++)
        if (!(inportb(io_addr + dsp_write) & 0x80)) break;
    outportb(io_addr + dsp_write, value);
}

uint8_t DSPRead() {
    for (uint32_t polls = 0; polls < patience; polls++)
        if (inportb(io_addr + dsp_status) & 0x80) break;
    return inportb(io_addr + dsp_read);
}

int DSPReset() {
    dbprintf("DSPReset() - <entry>\n");
    mdelay(mue3);
    outportb(io_addr + dsp_reset, 1);
    mdelay(mue3);
    outportb(io_addr + dsp_reset, 0);
    for (int i = 0; i < reset_reads; i++) {
        mdelay(mue3);
        if (DSPRead() == dsp_ready_answer) return 1;
    }
    return 0;
}

void dspwritecount(uint16_t count) {
    DSPWrite(count & 0xFF);
    DSPWrite(count >> 8);
}

uint16_t DSPGetVersion() {
    DSPWrite(0xE1);
    uint8_t major = DSPRead();
    uint8_t minor = DSPRead();
    return static_cast<uint16_t>(major << 8 | minor);
}

int cardcheck() {
    return DSPReset() ? 2 : 0;
}
