// The 8253/8254 interval timer on ports 0x40-0x43, clocked at pit_hz.
// Counter 0 drives IRQ0, counter 1 (memory refresh) is left alone and
// counter 2 feeds the speaker, gated by port 0x61 bit 0.
//
// Modes 0 (interrupt on terminal count), 2 (rate generator) and 3 (square
// wave) are modelled; 1, 4 and 5 count as mode 0 does. BCD counting is
// accepted and counted in binary. A count is read live or latched (counter
// latch command or the 8254 read-back command), in the access order of its
// control word. A new count written to counter 0 in mode 2 or 3 without a
// control word takes effect at the end of the current period.
#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace {

struct Counter {
    uint8_t mode = 3;
    uint8_t access = 3; // 1 low byte, 2 high byte, 3 low then high
    uint32_t reload = 0x10000;
    uint32_t next_reload = 0x10000; // mode 2/3: takes over at the period's end
    bool loaded = false;            // counting since a count was written
    bool gate = true;
    uint64_t start = 0;   // time the current run started
    uint64_t counted = 0; // ticks counted before the current run (gate pauses)
    bool write_high = false;
    uint8_t write_low = 0;
    bool read_high = false;
    bool latched = false;
    uint16_t latch = 0;
    bool status_latched = false;
    uint8_t status = 0;
};

Counter counters[3];
uint64_t irq0_due = 0; // time of the next counter 0 edge

bool periodic(const Counter &c) {
    return c.mode == 2 || c.mode == 3;
}

uint64_t elapsed(const Counter &c, uint64_t t) {
    if (!c.loaded) return 0;
    return c.counted + (c.gate && t > c.start ? t - c.start : 0);
}

uint16_t value_at(const Counter &c, uint64_t t) {
    uint64_t e = elapsed(c, t);
    if (!c.loaded) return static_cast<uint16_t>(c.reload);
    switch (c.mode) {
    case 2:
        return static_cast<uint16_t>(c.reload - e % c.reload);
    case 3: {
        uint32_t half = c.reload / 2 ? c.reload / 2 : 1;
        return static_cast<uint16_t>(c.reload - 2 * (e % c.reload % half));
    }
    default:
        return static_cast<uint16_t>(c.reload - e);
    }
}

bool out_at(const Counter &c, uint64_t t) {
    if (!c.loaded) return c.mode != 0;
    uint64_t e = elapsed(c, t);
    switch (c.mode) {
    case 2:
        return !c.gate || e % c.reload != c.reload - 1;
    case 3:
        return !c.gate || e % c.reload < (c.reload + 1) / 2;
    default:
        return e >= c.reload;
    }
}

void counter0_edge();
EventId counter0_event;

void start_counter0() {
    cancel(counter0_event);
    Counter &c = counters[0];
    irq0_due = c.start + c.reload;
    counter0_event = schedule(irq0_due, counter0_edge);
}

// Counter 0 reached the end of a period (or its terminal count in mode 0).
void counter0_edge() {
    Counter &c = counters[0];
    raise_irq(0);
    if (!periodic(c)) return;
    if (c.next_reload != c.reload) { // a count written mid-period starts now
        c.reload = c.next_reload;
        c.start = irq0_due;
        c.counted = 0;
    }
    irq0_due += c.reload;
    counter0_event = schedule(irq0_due, counter0_edge);
}

void load(int n, uint32_t count, bool fresh) {
    Counter &c = counters[n];
    if (count == 0) count = 0x10000;
    c.next_reload = count;
    if (n == 0 && c.loaded && periodic(c) && !fresh) return; // at the period's end
    if (n == 2) detail::audio_sync();
    c.reload = count;
    c.loaded = true;
    c.start = detail::time;
    c.counted = 0;
    if (n == 0) start_counter0();
}

uint8_t status_of(const Counter &c) {
    return static_cast<uint8_t>((out_at(c, detail::time) ? 0x80 : 0) | (c.loaded ? 0 : 0x40) |
                                c.access << 4 | c.mode << 1);
}

bool fresh_control[3]; // a control word was written and no count since

uint8_t data_in(uint16_t port) {
    Counter &c = counters[port & 3];
    if (c.status_latched) {
        c.status_latched = false;
        return c.status;
    }
    uint16_t v = c.latched ? c.latch : value_at(c, detail::time);
    uint8_t byte;
    if (c.access == 1) {
        byte = v & 0xFF;
    } else if (c.access == 2) {
        byte = v >> 8;
    } else {
        byte = c.read_high ? v >> 8 : v & 0xFF;
        c.read_high = !c.read_high;
        if (c.read_high) return byte;
    }
    c.latched = false;
    return byte;
}

void data_out(uint16_t port, uint8_t value) {
    int n = port & 3;
    Counter &c = counters[n];
    uint32_t count;
    if (c.access == 1) {
        count = value;
    } else if (c.access == 2) {
        count = value << 8;
    } else if (!c.write_high) {
        c.write_low = value;
        c.write_high = true;
        return;
    } else {
        count = c.write_low | value << 8;
        c.write_high = false;
    }
    load(n, count, fresh_control[n]);
    fresh_control[n] = false;
}

void latch_count(Counter &c) {
    if (c.latched) return; // a second latch before the read is ignored
    c.latched = true;
    c.latch = value_at(c, detail::time);
    c.read_high = false;
}

void control_out(uint16_t, uint8_t value) {
    int n = value >> 6;
    if (n == 3) { // read-back: bits 1-3 select counters
        for (int i = 0; i < 3; ++i) {
            if (!(value & (2 << i))) continue;
            if (!(value & 0x20)) latch_count(counters[i]);
            if (!(value & 0x10)) {
                counters[i].status_latched = true;
                counters[i].status = status_of(counters[i]);
            }
        }
        return;
    }
    Counter &c = counters[n];
    uint8_t access = (value >> 4) & 3;
    if (access == 0) {
        latch_count(c);
        return;
    }
    if (n == 2) detail::audio_sync();
    uint8_t mode = (value >> 1) & 7;
    c.mode = mode > 5 ? mode - 4 : mode; // 6 and 7 are 2 and 3
    if (c.mode == 1 || c.mode > 3) c.mode = 0;
    c.access = access;
    c.loaded = false; // stops until the count is written
    c.write_high = false;
    c.read_high = false;
    c.latched = false;
    fresh_control[n] = true;
    if (n == 0) cancel(counter0_event);
}

} // namespace

namespace detail {

bool pit_out2(uint64_t t) {
    return out_at(counters[2], t);
}

void pit_gate2(bool high) {
    Counter &c = counters[2];
    if (c.gate == high) return;
    if (!high) {
        c.counted = elapsed(c, time);
    } else if (periodic(c)) { // a rising gate restarts modes 2 and 3
        c.counted = 0;
    }
    c.start = time;
    c.gate = high;
}

void reset_pit() {
    for (Counter &c : counters) c = Counter{};
    for (bool &f : fresh_control) f = false;
    counters[2].gate = false;
    // The BIOS runs counter 0 in mode 3 with count 65536: 18.2 Hz.
    load(0, 0, true);
    map_ports(0x40, 0x42, data_in, data_out);
    map_ports(0x43, 0x43, nullptr, control_out);
}

} // namespace detail
} // namespace pc
