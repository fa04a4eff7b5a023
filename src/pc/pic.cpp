// The 8259A pair as the BIOS leaves it: master on 0x20/0x21 with vectors
// 8..15, slave on 0xA0/0xA1 with vectors 0x70..0x77, cascaded on master
// line 2. Edge-triggered, fully nested: line 0 has the highest priority
// and the slave's lines rank at line 2's place. An in-service line blocks
// itself and every lower line until its EOI. Masked requests stay pending.
// The initialisation words are not modelled: the set-up is fixed.
#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace {

struct Chip {
    uint8_t irr = 0; // requests
    uint8_t isr = 0; // in service
    uint8_t imr = 0; // masks
    bool read_isr = false;
};

Chip master, slave;

constexpr int cascade_line = 2;

// The line a chip would request now: the highest-priority unmasked request
// above every in-service line; -1 for none.
int pending_line(const Chip &c, uint8_t requests) {
    uint8_t open = requests & ~c.imr;
    for (int line = 0; line < 8; ++line) {
        uint8_t bit = static_cast<uint8_t>(1u << line);
        if (c.isr & bit) return -1;
        if (open & bit) return line;
    }
    return -1;
}

uint8_t master_requests() {
    uint8_t r = master.irr;
    if (pending_line(slave, slave.irr) >= 0) r |= 1u << cascade_line;
    return r;
}

void update_output() {
    detail::intr = pending_line(master, master_requests()) >= 0;
}

Chip &chip_of(uint16_t port) {
    return (port & 0x80) ? slave : master;
}

void eoi(Chip &c, int line) {
    if (line < 0) { // non-specific: the highest-priority line in service
        for (line = 0; line < 8 && !(c.isr & (1u << line)); ++line) {
        }
    }
    if (line < 8) c.isr &= static_cast<uint8_t>(~(1u << line));
}

uint8_t command_in(uint16_t port) {
    Chip &c = chip_of(port);
    return c.read_isr ? c.isr : c.irr;
}

void command_out(uint16_t port, uint8_t value) {
    Chip &c = chip_of(port);
    if (value & 0x10) return; // initialisation word: not modelled
    if (value & 0x08) {       // OCW3: register read select
        if (value & 0x02) c.read_isr = value & 0x01;
        return;
    }
    switch (value & 0xE0) { // OCW2
    case 0x20:
        eoi(c, -1);
        break;
    case 0x60:
        eoi(c, value & 7);
        break;
    default:
        break; // rotation modes: not used on a PC
    }
    update_output();
}

uint8_t mask_in(uint16_t port) {
    return chip_of(port).imr;
}

void mask_out(uint16_t port, uint8_t value) {
    chip_of(port).imr = value;
    update_output();
}

} // namespace

void raise_irq(int line) {
    if (line < 0 || line > 15) return;
    if (line < 8)
        master.irr |= static_cast<uint8_t>(1u << line);
    else
        slave.irr |= static_cast<uint8_t>(1u << (line - 8));
    update_output();
}

namespace detail {

int pic_acknowledge() {
    int line = pending_line(master, master_requests());
    if (line < 0) return -1;
    master.isr |= static_cast<uint8_t>(1u << line);
    int vector;
    if (line == cascade_line && !(master.irr & (1u << cascade_line))) {
        int s = pending_line(slave, slave.irr);
        slave.irr &= static_cast<uint8_t>(~(1u << s));
        slave.isr |= static_cast<uint8_t>(1u << s);
        vector = 0x70 + s;
    } else {
        master.irr &= static_cast<uint8_t>(~(1u << line));
        vector = 8 + line;
    }
    update_output();
    return vector;
}

void pic_eoi(int line) {
    if (line >= 8) {
        eoi(slave, line - 8);
        line = cascade_line;
    }
    eoi(master, line);
    update_output();
}

void reset_pic() {
    master = Chip{};
    slave = Chip{};
    master.imr = 0xF8; // timer, keyboard and cascade open
    slave.imr = 0xFF;
    map_ports(0x20, 0x20, command_in, command_out);
    map_ports(0x21, 0x21, mask_in, mask_out);
    map_ports(0xA0, 0xA0, command_in, command_out);
    map_ports(0xA1, 0xA1, mask_in, mask_out);
    update_output();
}

} // namespace detail
} // namespace pc
