/*
 * Draws text cells as pixels, one pixel row at a time across all columns, with the colours and
 * cursor position read afresh on each call.
 */
#include "pc/textmode.h"

#include <algorithm>

#include "pc/romfont.h"
#include "pc/vga.h"

namespace pc {

void text_to_xrgb(int r1, int r2, uint32_t *out, std::size_t pitch) {
    uint32_t colour[16];
    for (int i = 0; i < 16; ++i) colour[i] = dac_xrgb(i);
    int cursor_column, cursor_row;
    vga_cursor(&cursor_column, &cursor_row);
    const uint16_t *text = vga_text();

    // Clipping does not move `out`: with r1 = -2, row 0 is still written at its start.
    r1 = std::max(r1, 0);
    r2 = std::min(r2, text_rows - 1);
    for (int row = r1; row <= r2; ++row) {
        for (int line = 0; line < text_cell_height; ++line, out += pitch) {
            for (int column = 0; column < text_columns; ++column) {
                uint16_t cell = text[row * text_columns + column];
                // A cell of 0x1F41 is character 0x41 in colour 15 on colour 1.
                uint32_t fg = colour[cell >> 8 & 0x0F];
                uint32_t bg = colour[cell >> 12 & 0x07];
                uint8_t bits = rom_font[cell & 0xFF][line];
                if (row == cursor_row && column == cursor_column && (line == 13 || line == 14))
                    bits = 0xFF;
                uint32_t *px = out + column * text_cell_width;
                for (int x = 0; x < text_cell_width; ++x) px[x] = bits & (0x80 >> x) ? fg : bg;
            }
        }
    }
}

} // namespace pc
