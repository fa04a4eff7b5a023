// The virtual VGA as the graphics kit, the console and the hosts see it.
// The DAC (ports 0x3C7-0x3C9) and the input status register (0x3DA, bit 3
// vertical retrace at 70 Hz in virtual time) are reached through ports.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

enum class VideoMode { Text, Svga800, Svga1024 };

// Sets a mode as the BIOS does: the default palette is loaded and a
// graphics mode starts with every pixel 0. The framebuffer keeps the last
// graphics picture while in text mode.
void vga_set_mode(VideoMode mode);
VideoMode vga_mode();

// The framebuffer of the current graphics mode, or of the last one while
// in text mode; null with size 0 before any graphics mode. Its palette is
// the DAC in a graphics mode and, in text mode, the DAC as it stood when
// the last graphics mode ended.
struct Framebuffer {
    uint8_t *pixels; // width * height bytes, row by row
    int width;
    int height;
    const uint8_t *palette; // 256 entries of three 6-bit components
};
Framebuffer vga_framebuffer();

// Marks rows y1..y2 as written (clipped to the screen): the kit calls it
// after drawing straight into the framebuffer. In text mode rows are the
// 25 text rows.
void vga_touch(int y1, int y2);

// Video memory costs bus time as on a fast machine of the period with a
// banked SVGA card: every pixel written costs `vga_pixel_ns` (byte writes
// over a local bus, 4 MB/s), and an access outside the 64 KiB window the
// card shows first moves the window, a video BIOS call of `vga_bank_ns`.
// The kit reports the framebuffer offsets it goes through, in order: a
// write from offset first to last of `pixels` pixels, or a read. The time
// passes as at a port access.
constexpr uint64_t vga_pixel_ns = 250;
constexpr uint64_t vga_bank_ns = 10'000;
constexpr uint64_t vga_bank_bytes = 65536;
void vga_written(uint64_t first, uint64_t last, uint64_t pixels);
void vga_read(uint64_t offset);

// The text screen: 80 x 25 cells, character in the low byte, attribute
// (foreground, background << 4, blink << 7) in the high byte; the cursor.
constexpr int text_columns = 80;
constexpr int text_rows = 25;
uint16_t *vga_text();
void vga_cursor(int *column, int *row); // 0-based
void vga_set_cursor(int column, int row);

// The DAC: 256 entries of three 6-bit components.
const uint8_t *vga_dac();
// A 6-bit DAC level as the 8-bit level a monitor shows, 63 giving 255.
constexpr uint8_t dac_8bit(uint8_t v) {
    return static_cast<uint8_t>(v << 2 | v >> 4);
}
// DAC entry i as XRGB8888.
uint32_t dac_xrgb(int i);

// Host side. Rows changed since the last call (a mode or palette change
// dirties everything); false when nothing changed.
bool vga_take_dirty(int *y1, int *y2);

// Converts framebuffer rows y1..y2 to XRGB8888 with the current DAC;
// `out` receives row y1 first, rows `pitch` pixels apart.
void vga_to_xrgb(int y1, int y2, uint32_t *out, std::size_t pitch);

} // namespace pc
