// The keyboard and its controller. The host feeds the set-1 bytes of make
// and break events; the keyboard sends them one at a time, about a
// millisecond apart, into the controller's output buffer (port 0x60),
// raising IRQ1 for each. The next byte goes out once the program has read
// the buffer. Status port 0x64 bit 0 tells a byte is waiting. Commands
// written to 0x60 or 0x64 are accepted and ignored.
//
// Typematic: a held key repeats its make code (with its 0xE0 or 0xE2
// prefix). As a PC keyboard does, only the last key pressed repeats, after
// 500 ms, then 10.9 times a second, until it is released or another key is
// pressed. For games every held key repeats on its own, after 250 ms, then
// 30 times a second (the fastest setting of a PC keyboard), until it is
// released. The extra shift bytes around extended keys and the Pause
// sequence never repeat. The host's extra keys (game pads), a byte after
// the prefix 0xE2 that no PC keyboard sends, repeat as keys do.
#include <algorithm>

#include "pc/dos.h"
#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr uint64_t byte_ticks = pit_hz / 1000;

struct Typematic {
    uint64_t delay, period;
};
constexpr Typematic pc_typematic{pit_hz / 2, pit_hz * 10 / 109};
constexpr Typematic game_typematic{pit_hz / 4, pit_hz / 30};

KeyRepeat mode = KeyRepeat::Pc;

constexpr int fifo_size = 64; // bytes the keyboard holds; more are lost
uint8_t fifo[fifo_size];
int fifo_head = 0;
int fifo_count = 0;
bool sending = false; // a byte is on its way to the controller

uint8_t output = 0;
bool output_full = false;

// Byte parsing of the fed stream for the typematic.
uint8_t prefix = 0; // 0xE0 or 0xE2 seen
int pause_left = 0; // bytes of an 0xE1 sequence still to skip

// Keys repeating, in the order they were pressed: prefix << 8 | code. In the PC mode at most one.
struct Repeating {
    int key;
    uint64_t due; // time of its next make code
};
constexpr int max_keys = 256;
Repeating repeating[max_keys];
int repeating_count = 0;

void send_next();
EventId repeat_event;

void push(uint8_t byte) {
    if (fifo_count == fifo_size) return;
    fifo[(fifo_head + fifo_count++) % fifo_size] = byte;
    if (!sending && !output_full) {
        sending = true;
        schedule(detail::time + byte_ticks, send_next);
    }
}

void send_next() {
    sending = false;
    if (output_full || fifo_count == 0) return;
    output = fifo[fifo_head];
    fifo_head = (fifo_head + 1) % fifo_size;
    --fifo_count;
    output_full = true;
    raise_irq(1);
}

const Typematic &typematic() {
    return mode == KeyRepeat::Game ? game_typematic : pc_typematic;
}

void repeat();

// One event, at the earliest due repeat.
void schedule_repeat() {
    cancel(repeat_event);
    if (repeating_count == 0) return;
    uint64_t next = repeating[0].due;
    for (int i = 1; i < repeating_count; ++i) next = std::min(next, repeating[i].due);
    repeat_event = schedule(next, repeat);
}

void repeat() {
    for (int i = 0; i < repeating_count; ++i) {
        Repeating &r = repeating[i];
        if (r.due > detail::time) continue;
        if (r.key >> 8) push(static_cast<uint8_t>(r.key >> 8));
        push(r.key & 0x7F);
        r.due += typematic().period;
    }
    schedule_repeat();
}

void press(int key) {
    for (int i = 0; i < repeating_count; ++i)
        if (repeating[i].key == key) return; // already repeating
    if (mode == KeyRepeat::Pc) repeating_count = 0;
    repeating[repeating_count++] = {key, detail::time + typematic().delay};
    schedule_repeat();
}

void release(int key) {
    int kept = 0;
    for (int i = 0; i < repeating_count; ++i)
        if (repeating[i].key != key) repeating[kept++] = repeating[i];
    repeating_count = kept;
    schedule_repeat();
}

void track(uint8_t byte) {
    if (pause_left > 0) {
        --pause_left;
        return;
    }
    if (byte == 0xE1) {
        pause_left = 2;
        return;
    }
    if (byte == 0xE0 || byte == 0xE2) {
        prefix = byte;
        return;
    }
    int key = prefix << 8 | (byte & 0x7F);
    bool fake_shift = prefix == 0xE0 && ((byte & 0x7F) == 0x2A || (byte & 0x7F) == 0x36);
    prefix = 0;
    if (fake_shift) return;
    if (byte & 0x80)
        release(key);
    else
        press(key);
}

uint8_t data_in(uint16_t) {
    if (output_full) {
        output_full = false;
        if (fifo_count > 0 && !sending) {
            sending = true;
            schedule(detail::time + byte_ticks, send_next);
        }
    }
    return output;
}

uint8_t status_in(uint16_t) {
    return 0x14 | (output_full ? 0x01 : 0x00);
}

void ignore(uint16_t, uint8_t) {}

} // namespace

void set_key_repeat(KeyRepeat m) {
    mode = m;
    repeating_count = 0;
    cancel(repeat_event);
}

void feed_keyboard(uint8_t byte) {
    track(byte);
    push(byte);
}

namespace detail {
void reset_keyboard() {
    fifo_head = fifo_count = 0;
    sending = false;
    output = 0;
    output_full = false;
    prefix = 0;
    pause_left = 0;
    mode = KeyRepeat::Pc;
    repeating_count = 0;
    map_ports(0x60, 0x60, data_in, ignore);
    map_ports(0x64, 0x64, status_in, ignore);
}
} // namespace detail

} // namespace pc
