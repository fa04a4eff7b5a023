// Console fonts in the PSF1 and PSF2 formats, and the game's font block
// (width, height, then 256 glyphs of 16 row bytes in code page 437 order).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace psf {

struct Font {
    int width = 0;
    int height = 0;
    int count = 0;                    // glyphs
    int row_bytes = 0;                // bytes per pixel row
    std::vector<uint8_t> glyphs;      // count * height * row_bytes
    std::map<char32_t, int> glyph_of; // from the font's Unicode table, if any
};

// False, with a reason, on anything that is not a whole PSF font.
bool parse(const std::vector<uint8_t> &data, Font &out, std::string &error);

// Reads a font file, gzip-compressed or not; throws on failure.
Font load(const std::string &path);

constexpr std::size_t block_size = 4098;

// Builds the font block from the first font that has each character;
// characters that none has are left blank and listed in missing.
// Fonts wider than 8 or taller than 16 pixels are not usable.
bool font_block(const std::vector<Font> &fonts, std::vector<uint8_t> &block,
                std::vector<int> &missing, std::string &error);

// The game draws each character from two rows above its glyph, so the
// last two rows of the glyph before it show on top. Moves all glyphs but
// the block graphics 0xB0..0xDF (which must reach the cell edges) up as
// far as the printable ASCII characters need to leave those rows blank;
// returns how far.
int clear_bottom_rows(std::vector<uint8_t> &block);

} // namespace psf
