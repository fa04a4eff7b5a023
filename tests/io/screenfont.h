// Test helpers for text on the screen: a font whose glyph n has the bits
// of n in every row, so that text drawn in it can be read back from the
// pixels.
#pragma once

#include <cstring>
#include <string>

#include "io/text.h"
#include "kit/kit.h"

namespace screenfont {

constexpr int width = 8;
constexpr int height = 4;

// Fills the game font with the readable glyphs and installs it.
inline void install() {
    std::memset(&font, 0, sizeof font);
    font.width = width;
    font.height = height;
    for (int n = 0; n < 256; n++) std::memset(font.data + 16 * n, n, height);
    fontset(&font);
}

// Reads `length` characters from one pixel row: a pixel of `colour` is a
// set bit.
inline std::string read(int x, int y, int length, int colour) {
    std::string text;
    for (int i = 0; i < length; i++) {
        int bits = 0;
        for (int col = 0; col < width; col++) {
            if (getpoint(x + i * width + col, y) == colour) bits |= 0x80 >> col;
        }
        text += static_cast<char>(bits);
    }
    return text;
}

} // namespace screenfont
