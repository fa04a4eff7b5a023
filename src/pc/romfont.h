// The VGA's character set in ROM: code page 437, 8 x 16 pixels, 16 row
// bytes per character from the top, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>

namespace pc {

constexpr int rom_font_width = 8;
constexpr int rom_font_height = 16;
extern const uint8_t rom_font[256][rom_font_height];

} // namespace pc
