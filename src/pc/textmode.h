// The 80 x 25 text screen as pixels, as the VGA shows it: 8 x 16 cells
// from the ROM character set, 640 x 400 in all.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

constexpr int text_cell_width = 8;
constexpr int text_cell_height = 16;
constexpr int text_pixel_width = 80 * text_cell_width;
constexpr int text_pixel_height = 25 * text_cell_height;

// Converts text rows r1..r2 (clipped to 0..24) to XRGB8888 pixel rows,
// `out` receiving the top pixel row of r1 first, rows `pitch` pixels
// apart. The 16 attribute colours are DAC entries 0..15; bit 7 of an
// attribute is blink, shown steadily. The cursor is an underline on
// rows 13 and 14 of its cell in the cell's foreground colour.
void text_to_xrgb(int r1, int r2, uint32_t *out, std::size_t pitch);

} // namespace pc
