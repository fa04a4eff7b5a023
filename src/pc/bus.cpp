// The I/O port bus. An unmapped port reads 0xFF and ignores writes, as an
// empty ISA bus does. Every access costs about a microsecond of virtual
// time and is a yield point; port 0x80 (the POST code latch) is the
// customary place for such a delay.
#include "pc/dos.h"
#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace {

uint8_t unmapped_in(uint16_t) {
    return 0xFF;
}
void unmapped_out(uint16_t, uint8_t) {}

PortIn port_in[65536];
PortOut port_out[65536];

} // namespace

void map_ports(uint16_t first, uint16_t last, PortIn in, PortOut out) {
    for (uint32_t p = first; p <= last; ++p) {
        port_in[p] = in ? in : unmapped_in;
        port_out[p] = out ? out : unmapped_out;
    }
}

namespace detail {
void reset_bus() {
    map_ports(0, 0xFFFF, nullptr, nullptr);
}
} // namespace detail

} // namespace pc

uint8_t inportb(uint16_t port) {
    uint8_t value = pc::port_in[port](port);
    pc::detail::yield(pc::detail::port_ticks);
    return value;
}

void outportb(uint16_t port, uint8_t value) {
    pc::port_out[port](port, value);
    pc::detail::yield(pc::detail::port_ticks);
}
