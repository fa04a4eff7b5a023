// The two 8237 DMA controllers of an AT. The first serves the 8-bit
// channels 0-3 on ports 0x00-0x0F; the second, the 16-bit channels 4-7,
// decodes the same registers on the even ports 0xC0-0xDE. Register n:
// 0-7 address and count of channel n/2 (low byte then high byte, by the
// shared flip-flop), 8 status (read: terminal-count bits, cleared by the
// read), 9 request (ignored), 10 single mask, 11 mode, 12 flip-flop
// clear, 13 master clear, 14 clear all masks, 15 write all masks. The
// page registers (0x87, 0x83, 0x81, 0x82 for channels 0-3; 0x8F, 0x8B,
// 0x89, 0x8A for 4-7) give the address bits above 16.
//
// A transfer moves count + 1 bytes. The address steps up (or down, mode
// bit 5) within its 64 KB page and wraps there, as the page register does
// not count. At the terminal count the channel reloads its base address
// and count when auto-initialise (mode bit 4) is set and masks itself
// otherwise. Only a read transfer (mode type 2, memory to device) moves
// memory; verify and write transfers hand the device 0xFF and write
// nothing, as no device here sends data to memory. All channels start
// masked.
//
// Channels 4-7 hold word addresses and counts on a PC; no device of this
// machine uses them, so a device request on them is never granted.
//
// The sound card transfers lazily, in runs; it catches up
// (detail::catch_up_card) before any register is read or written, so the
// program sees the address, count, mask and status each byte's transfer
// left.
#include <algorithm>
#include <cstring>

#include "pc/internal.h"
#include "pc/machine.h"

namespace pc {
namespace {

struct Channel {
    uint16_t base_address = 0;
    uint16_t base_count = 0;
    uint16_t address = 0;
    uint16_t count = 0;
    uint8_t mode = 0;
    uint8_t page = 0;
    bool masked = true;
};

struct Controller {
    Channel channels[4];
    bool high_byte = false; // the flip-flop
    uint8_t status = 0;     // terminal-count bits 0-3
};

Controller controllers[2];

constexpr uint16_t page_ports[8] = {0x87, 0x83, 0x81, 0x82, 0x8F, 0x8B, 0x89, 0x8A};

Controller &controller_of(uint16_t port) {
    return controllers[port >= 0xC0];
}

int register_of(uint16_t port) {
    return port >= 0xC0 ? (port - 0xC0) / 2 : port;
}

// One byte of a 16-bit register through the flip-flop.
uint8_t read_half(Controller &c, uint16_t value) {
    bool high = c.high_byte;
    c.high_byte = !high;
    return high ? value >> 8 : value & 0xFF;
}

uint16_t with_half(Controller &c, uint16_t value, uint8_t byte) {
    bool high = c.high_byte;
    c.high_byte = !high;
    return high ? static_cast<uint16_t>((value & 0x00FF) | byte << 8)
                : static_cast<uint16_t>((value & 0xFF00) | byte);
}

void master_clear(Controller &c) {
    for (Channel &ch : c.channels) ch.masked = true;
    c.high_byte = false;
    c.status = 0;
}

uint8_t controller_in(uint16_t port) {
    detail::catch_up_card();
    Controller &c = controller_of(port);
    int reg = register_of(port);
    if (reg < 8) {
        Channel &ch = c.channels[reg / 2];
        return read_half(c, reg & 1 ? ch.count : ch.address);
    }
    if (reg == 8) {
        uint8_t status = c.status;
        c.status = 0;
        return status;
    }
    return 0xFF;
}

void controller_out(uint16_t port, uint8_t value) {
    detail::catch_up_card();
    Controller &c = controller_of(port);
    int reg = register_of(port);
    if (reg < 8) {
        Channel &ch = c.channels[reg / 2];
        if (reg & 1)
            ch.count = ch.base_count = with_half(c, ch.base_count, value);
        else
            ch.address = ch.base_address = with_half(c, ch.base_address, value);
        return;
    }
    switch (reg) {
    case 10:
        c.channels[value & 3].masked = value & 4;
        break;
    case 11:
        c.channels[value & 3].mode = value;
        break;
    case 12:
        c.high_byte = false;
        break;
    case 13:
        master_clear(c);
        break;
    case 14:
        for (Channel &ch : c.channels) ch.masked = false;
        break;
    case 15:
        for (int i = 0; i < 4; ++i) c.channels[i].masked = value & (1 << i);
        break;
    default:
        break; // command and request registers: not used on a PC
    }
}

Channel &channel_of_page(uint16_t port) {
    int n = 0;
    while (page_ports[n] != port) ++n;
    return controllers[n / 4].channels[n % 4];
}

uint8_t page_in(uint16_t port) {
    detail::catch_up_card();
    return channel_of_page(port).page;
}

void page_out(uint16_t port, uint8_t value) {
    detail::catch_up_card();
    channel_of_page(port).page = value;
}

} // namespace

namespace detail {

int dma_read(int channel, uint8_t *out, int count) {
    if (channel < 0 || channel > 3) return 0;
    Controller &c = controllers[0];
    Channel &ch = c.channels[channel];
    const bool memory_read = ((ch.mode >> 2) & 3) == 2;
    const bool down = ch.mode & 0x20;
    int done = 0;
    while (done < count && !ch.masked) {
        // A run ends at the terminal count, at the page's edge or at `count`.
        const uint32_t edge = down ? ch.address + 1u : 0x10000u - ch.address;
        const int run =
            static_cast<int>(std::min({static_cast<uint32_t>(count - done), ch.count + 1u, edge}));
        uint8_t *to = out + done;
        if (!memory_read) {
            std::memset(to, 0xFF, run);
        } else if (!down) {
            read_memory(static_cast<uint32_t>(ch.page) << 16 | ch.address, to, run);
        } else {
            read_memory((static_cast<uint32_t>(ch.page) << 16 | ch.address) - (run - 1), to, run);
            std::reverse(to, to + run);
        }
        done += run;
        ch.address = static_cast<uint16_t>(down ? ch.address - run : ch.address + run);
        const bool terminal = ch.count == run - 1;
        ch.count = static_cast<uint16_t>(ch.count - run);
        if (terminal) {
            c.status |= static_cast<uint8_t>(1u << channel);
            if (ch.mode & 0x10) {
                ch.address = ch.base_address;
                ch.count = ch.base_count;
            } else {
                ch.masked = true;
            }
        }
    }
    return done;
}

void reset_dma() {
    for (Controller &c : controllers) c = Controller{};
    map_ports(0x00, 0x0F, controller_in, controller_out);
    for (uint16_t port = 0xC0; port <= 0xDE; port += 2)
        map_ports(port, port, controller_in, controller_out);
    for (uint16_t port : page_ports) map_ports(port, port, page_in, page_out);
}

} // namespace detail
} // namespace pc
