// The virtual VGA: an 8-bit framebuffer for 800 x 600 and 1024 x 768, the
// 80 x 25 colour text screen, the 6-bit DAC and the retrace bit.
#include <algorithm>
#include <cstring>

#include "pc/internal.h"
#include "pc/machine.h"
#include "pc/vga.h"

namespace pc {
namespace {

uint8_t pixels[1024 * 768];
int width = 0, height = 0; // current or last graphics mode
VideoMode mode = VideoMode::Text;

uint16_t text[text_columns * text_rows];
int cursor_column = 0, cursor_row = 0;

uint8_t dac[256 * 3];
uint8_t picture_dac[256 * 3];    // the DAC as the last graphics mode left it
int dac_write = 0, dac_read = 0; // entry * 3 + component
uint8_t dac_mask = 0xFF;

uint32_t xrgb[256];
bool xrgb_stale = true;

int dirty_lo = 1, dirty_hi = 0; // empty when lo > hi

// Video memory time not yet spent, in ns times pit_hz; the window shown.
uint64_t debt = 0;
uint64_t bank = 0;
constexpr uint64_t ns_per_s = 1'000'000'000;

void spend(uint64_t ns) {
    debt += ns * pit_hz;
    const uint64_t ticks = debt / ns_per_s;
    debt %= ns_per_s;
    if (ticks) detail::yield(static_cast<uint32_t>(ticks));
}

// Window moves needed to reach an offset: 0 or 1.
uint64_t banks_to(uint64_t offset) {
    return offset / vga_bank_bytes != bank ? 1 : 0;
}

// Retrace: the first 1/20 of every 1/70 s frame (about 0.7 ms).
constexpr uint32_t refresh_hz = 70;
bool in_retrace(uint64_t t) {
    return (t * refresh_hz) % pit_hz < pit_hz / 20;
}

int screen_rows() {
    return mode == VideoMode::Text ? text_rows : height;
}

void touch_all() {
    dirty_lo = 0;
    dirty_hi = screen_rows() - 1;
}

void load_default_palette() {
    // The 16 text colours, then a grey ramp; the rest black.
    static const uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                       {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                       {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                       {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    std::memset(dac, 0, sizeof dac);
    std::memcpy(dac, ega, sizeof ega);
    for (int i = 0; i < 16; ++i) {
        uint8_t g = static_cast<uint8_t>(i * 63 / 15);
        dac[(16 + i) * 3] = dac[(16 + i) * 3 + 1] = dac[(16 + i) * 3 + 2] = g;
    }
    xrgb_stale = true;
}

uint8_t dac_in(uint16_t port) {
    switch (port) {
    case 0x3C6:
        return dac_mask;
    case 0x3C8:
        return static_cast<uint8_t>(dac_write / 3);
    case 0x3C9: {
        uint8_t v = dac[dac_read];
        dac_read = (dac_read + 1) % (256 * 3);
        return v;
    }
    default:
        return 0xFF;
    }
}

void dac_out(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x3C6:
        dac_mask = value;
        break;
    case 0x3C7:
        dac_read = value * 3;
        break;
    case 0x3C8:
        dac_write = value * 3;
        break;
    case 0x3C9:
        dac[dac_write] = value & 0x3F;
        dac_write = (dac_write + 1) % (256 * 3);
        xrgb_stale = true;
        touch_all();
        break;
    default:
        break;
    }
}

// Bit 3 vertical retrace; bit 0 display disabled, set during retrace too.
uint8_t status_in(uint16_t) {
    return in_retrace(detail::time) ? 0x09 : 0x00;
}

} // namespace

void vga_set_mode(VideoMode m) {
    if (mode != VideoMode::Text) std::memcpy(picture_dac, dac, sizeof dac);
    mode = m;
    if (m == VideoMode::Svga800 || m == VideoMode::Svga1024) {
        width = m == VideoMode::Svga800 ? 800 : 1024;
        height = m == VideoMode::Svga800 ? 600 : 768;
        std::memset(pixels, 0, sizeof pixels);
    } else {
        for (uint16_t &cell : text) cell = 0x0720;
        cursor_column = cursor_row = 0;
    }
    load_default_palette();
    touch_all();
}

VideoMode vga_mode() {
    return mode;
}

Framebuffer vga_framebuffer() {
    return {width ? pixels : nullptr, width, height, mode == VideoMode::Text ? picture_dac : dac};
}

void vga_touch(int y1, int y2) {
    if (y1 > y2) std::swap(y1, y2);
    y1 = std::max(y1, 0);
    y2 = std::min(y2, screen_rows() - 1);
    if (y1 > y2) return;
    if (dirty_lo > dirty_hi) {
        dirty_lo = y1;
        dirty_hi = y2;
    } else {
        dirty_lo = std::min(dirty_lo, y1);
        dirty_hi = std::max(dirty_hi, y2);
    }
}

void vga_written(uint64_t first, uint64_t last, uint64_t pixels) {
    spend(pixels * vga_pixel_ns +
          (banks_to(first) + last / vga_bank_bytes - first / vga_bank_bytes) * vga_bank_ns);
    bank = last / vga_bank_bytes;
}

void vga_read(uint64_t offset) {
    spend(banks_to(offset) * vga_bank_ns);
    bank = offset / vga_bank_bytes;
}

uint16_t *vga_text() {
    return text;
}

void vga_cursor(int *column, int *row) {
    *column = cursor_column;
    *row = cursor_row;
}

// A moved cursor changes the picture of its old and its new row.
void vga_set_cursor(int column, int row) {
    column = std::clamp(column, 0, text_columns - 1);
    row = std::clamp(row, 0, text_rows - 1);
    if (mode == VideoMode::Text && (column != cursor_column || row != cursor_row)) {
        vga_touch(cursor_row, cursor_row);
        vga_touch(row, row);
    }
    cursor_column = column;
    cursor_row = row;
}

const uint8_t *vga_dac() {
    return dac;
}

bool vga_take_dirty(int *y1, int *y2) {
    if (dirty_lo > dirty_hi) return false;
    *y1 = dirty_lo;
    *y2 = dirty_hi;
    dirty_lo = 1;
    dirty_hi = 0;
    return true;
}

uint32_t dac_xrgb(int i) {
    const uint8_t *c = &dac[i * 3];
    return uint32_t{dac_8bit(c[0])} << 16 | uint32_t{dac_8bit(c[1])} << 8 | dac_8bit(c[2]);
}

void vga_to_xrgb(int y1, int y2, uint32_t *out, std::size_t pitch) {
    if (xrgb_stale) {
        for (int i = 0; i < 256; ++i) xrgb[i] = dac_xrgb(i);
        xrgb_stale = false;
    }
    y1 = std::max(y1, 0);
    y2 = std::min(y2, height - 1);
    for (int y = y1; y <= y2; ++y, out += pitch) {
        const uint8_t *row = pixels + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) out[x] = xrgb[row[x]];
    }
}

namespace detail {
void reset_vga() {
    // Cleared at power-on, so its pages are in place before a program runs.
    std::memset(pixels, 0, sizeof pixels);
    width = height = 0;
    debt = 0;
    bank = 0;
    dac_write = dac_read = 0;
    dac_mask = 0xFF;
    vga_set_mode(VideoMode::Text);
    map_ports(0x3C6, 0x3C9, dac_in, dac_out);
    map_ports(0x3DA, 0x3DA, status_in, nullptr);
}
} // namespace detail

} // namespace pc
