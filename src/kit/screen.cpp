/*
 * Connects the drawing code to the emulated video card. Mode changes, the framebuffer and reports
 * of written pixels go through the pc::vga calls, while palette entries and retrace status go
 * through the I/O ports. No state is kept here: surface asks for the current mode each time, so a
 * Surface should be fetched again after a mode change.
 */
#include "kit/screen.h"

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace kit {
namespace {

constexpr uint16_t dac_read_index = 0x3C7;
constexpr uint16_t dac_write_index = 0x3C8;
constexpr uint16_t dac_data = 0x3C9;
constexpr uint16_t input_status = 0x3DA;
constexpr uint8_t retrace_bit = 0x08;

} // namespace

Surface surface() {
    if (pc::vga_mode() == pc::VideoMode::Text) return {nullptr, 0, 0};
    const pc::Framebuffer f = pc::vga_framebuffer();
    return {f.pixels, f.width, f.height};
}

bool set_graphics(int width, int height) {
    // Only these two sizes exist; for others the current mode is left alone.
    if (width == 800 && height == 600)
        pc::vga_set_mode(pc::VideoMode::Svga800);
    else if (width == 1024 && height == 768)
        pc::vga_set_mode(pc::VideoMode::Svga1024);
    else
        return false;
    return true;
}

void set_text() {
    pc::vga_set_mode(pc::VideoMode::Text);
}

void touch(int x1, int y1, int x2, int y2) {
    const uint64_t w = static_cast<uint64_t>(surface().width);
    pc::vga_touch(y1, y2);
    // Passes the first and last pixel offsets and the number of pixels written. At width 800, (10,
    // 2) to (19, 3) gives 1610, 2419 and 20.
    pc::vga_written(y1 * w + static_cast<uint64_t>(x1), y2 * w + static_cast<uint64_t>(x2),
                    static_cast<uint64_t>(x2 - x1 + 1) * static_cast<uint64_t>(y2 - y1 + 1));
}

void dac_write(int first, int count, const RGB *entries) {
    // The index is sent once; the DAC moves to the next entry after each red, green, blue triple,
    // so this order must hold.
    outportb(dac_write_index, static_cast<uint8_t>(first));
    for (int i = 0; i < count; ++i) {
        outportb(dac_data, entries[i].r & 0x3F);
        outportb(dac_data, entries[i].g & 0x3F);
        outportb(dac_data, entries[i].b & 0x3F);
    }
}

void dac_read(int first, int count, RGB *entries) {
    outportb(dac_read_index, static_cast<uint8_t>(first));
    for (int i = 0; i < count; ++i) {
        entries[i].r = inportb(dac_data) & 0x3F;
        entries[i].g = inportb(dac_data) & 0x3F;
        entries[i].b = inportb(dac_data) & 0x3F;
    }
}

// Lets a retrace in progress end, then waits for the next one to begin.
// Each wait gives up after two frames at 70 Hz, so a display that never
// signals retrace cannot hang the program.
void wait_retrace() {
    const uint64_t limit = pc::pit_hz / 35;
    uint64_t start = pc::now();
    while ((inportb(input_status) & retrace_bit) && pc::now() - start < limit) {
    }
    // Restarted so that the second wait has its own full limit. The polling itself moves virtual
    // time on, since each inportb yields port_ticks.
    start = pc::now();
    while (!(inportb(input_status) & retrace_bit) && pc::now() - start < limit) {
    }
}

} // namespace kit
