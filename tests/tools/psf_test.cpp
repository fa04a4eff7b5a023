#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "psf.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes &b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A PSF2 font of `count` glyphs, glyph g filled with row byte g, and the
// given table (already encoded) when it is not empty.
Bytes psf2(int width, int height, int count, const Bytes &table = {}) {
    int row_bytes = (width + 7) / 8;
    Bytes b;
    put32(b, 0x864AB572);
    put32(b, 0);
    put32(b, 32);
    put32(b, table.empty() ? 0 : 1);
    put32(b, count);
    put32(b, row_bytes * height);
    put32(b, height);
    put32(b, width);
    for (int g = 0; g < count; ++g) b.insert(b.end(), row_bytes * height, static_cast<uint8_t>(g));
    b.insert(b.end(), table.begin(), table.end());
    return b;
}

// A 256-glyph PSF1 font, glyph g filled with row byte g, with a table
// of 16-bit entries (0xFFFF ends a glyph) when one is given.
Bytes psf1(int height, const std::vector<uint16_t> &table = {}) {
    Bytes b = {0x36, 0x04, static_cast<uint8_t>(table.empty() ? 0 : 2),
               static_cast<uint8_t>(height)};
    for (int g = 0; g < 256; ++g) b.insert(b.end(), height, static_cast<uint8_t>(g));
    for (uint16_t v : table) b.push_back(v & 0xFF), b.push_back(v >> 8);
    return b;
}

psf::Font parse(const Bytes &b) {
    psf::Font f;
    std::string error;
    EXPECT_TRUE(psf::parse(b, f, error)) << error;
    return f;
}

Bytes glyph(const Bytes &block, int code) {
    return Bytes(block.begin() + 2 + 16 * code, block.begin() + 18 + 16 * code);
}

Bytes rows(uint8_t value, int height) {
    Bytes r(16, 0);
    std::fill(r.begin(), r.begin() + height, value);
    return r;
}

TEST(Psf, Psf2GlyphsGoWhereTheirCharactersAreInTheCodePage) {
    // glyph 1: 'A' and Greek Alpha; glyph 2: light shade, then a sequence
    // holding 'B' that must not count as a 'B'; glyph 3: U+03B1 alpha.
    Bytes table = {0xFF, 'A', 0xCE, 0x91, 0xFF, 0xE2, 0x96, 0x91,
                   0xFE, 'B', 0xCC, 0x81, 0xFF, 0xCE, 0xB1, 0xFF};
    psf::Font f = parse(psf2(8, 16, 4, table));
    EXPECT_EQ(f.glyph_of.at(U'A'), 1);
    EXPECT_EQ(f.glyph_of.at(0x391), 1);
    EXPECT_EQ(f.glyph_of.count(U'B'), 0u);

    Bytes block;
    std::vector<int> missing;
    std::string error;
    ASSERT_TRUE(psf::font_block({f}, block, missing, error)) << error;
    ASSERT_EQ(block.size(), psf::block_size);
    EXPECT_EQ(block[0], 8);
    EXPECT_EQ(block[1], 16);
    EXPECT_EQ(glyph(block, 'A'), rows(1, 16));
    EXPECT_EQ(glyph(block, 0xB0), rows(2, 16));
    EXPECT_EQ(glyph(block, 0xE0), rows(3, 16));
    EXPECT_EQ(glyph(block, 'B'), rows(0, 16));
    EXPECT_NE(std::find(missing.begin(), missing.end(), 'B'), missing.end());
    EXPECT_EQ(std::find(missing.begin(), missing.end(), 'A'), missing.end());
    EXPECT_EQ(missing.size(), 255u - 3);
}

TEST(Psf, Psf1TableWithLookalikesAndShortGlyphs) {
    // glyph 5: smiley and a sequence; glyph 7: the solid right pointer.
    std::vector<uint16_t> table;
    for (int g = 0; g < 256; ++g) {
        if (g == 5) table.insert(table.end(), {0x263A, 0xFFFE, 0x41, 0x300});
        if (g == 7) table.push_back(0x25B6);
        table.push_back(0xFFFF);
    }
    psf::Font f = parse(psf1(8, table));
    Bytes block;
    std::vector<int> missing;
    std::string error;
    ASSERT_TRUE(psf::font_block({f}, block, missing, error)) << error;
    EXPECT_EQ(block[1], 8);
    EXPECT_EQ(glyph(block, 1), rows(5, 8));    // the smiley
    EXPECT_EQ(glyph(block, 0x10), rows(7, 8)); // pointer found through its lookalike
    EXPECT_EQ(glyph(block, 'A'), rows(0, 8));
}

TEST(Psf, FontsWithoutTableAreInCodePageOrderAndFillEachOthersGaps) {
    psf::Font plain = parse(psf1(16));
    EXPECT_TRUE(plain.glyph_of.empty());
    psf::Font only_a = parse(psf2(8, 16, 2, {0xFF, 'A', 0xFF}));

    Bytes block;
    std::vector<int> missing;
    std::string error;
    ASSERT_TRUE(psf::font_block({only_a, plain}, block, missing, error)) << error;
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(glyph(block, 'A'), rows(1, 16)); // from the first font
    EXPECT_EQ(glyph(block, 'B'), rows('B', 16));
    EXPECT_EQ(glyph(block, 0), rows(0, 16)); // glyph 0 stays blank
}

TEST(Psf, RejectsBrokenFonts) {
    Bytes short_glyphs = psf1(16);
    short_glyphs.pop_back();
    Bytes bad_size = psf2(8, 16, 2);
    bad_size[20] = 15;
    Bytes header_past_end = psf2(8, 16, 1);
    header_past_end[8] = 0xFF;
    header_past_end[9] = 0xFF;
    Bytes psf1_table_cut = psf1(8, {0x41, 0xFFFF});
    Bytes psf1_flagged = psf1(8);
    psf1_flagged[2] = 2; // says it has a table but has none

    const struct {
        const char *name;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"not a font", {'h', 'e', 'l', 'l', 'o'}},
        {"glyphs cut short", short_glyphs},
        {"glyph size mismatch", bad_size},
        {"header past the end", header_past_end},
        {"PSF2 table without its end", psf2(8, 16, 2, {'A', 0xFF, 'B'})},
        {"PSF2 table with bad UTF-8", psf2(8, 16, 1, {0xC3, 'A', 0xFF})},
        {"PSF2 table ends inside a character", psf2(8, 16, 1, {0xE2, 0x96})},
        {"PSF1 table for one glyph of 256", psf1_table_cut},
        {"PSF1 table missing", psf1_flagged},
    };
    for (const auto &c : cases) {
        psf::Font f;
        std::string error;
        EXPECT_FALSE(psf::parse(c.data, f, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(Psf, BlockNeedsFontsThatFitIt) {
    const struct {
        const char *name;
        std::vector<psf::Font> fonts;
    } cases[] = {
        {"no font", {}},
        {"too wide", {parse(psf2(9, 16, 256))}},
        {"too tall", {parse(psf2(8, 17, 256))}},
        {"sizes differ", {parse(psf2(8, 16, 256)), parse(psf2(8, 14, 256))}},
    };
    for (const auto &c : cases) {
        Bytes block;
        std::vector<int> missing;
        std::string error;
        EXPECT_FALSE(psf::font_block(c.fonts, block, missing, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(Psf, TextGlyphsMoveUpToClearTheRowsShownAboveTheNextCharacter) {
    Bytes block(psf::block_size, 0);
    auto set_row = [&block](int code, int row) { block[2 + 16 * code + row] = 0x3C; };
    set_row('A', 2);
    set_row('g', 14); // a descender in the last rows
    set_row(0xB3, 0); // a box line runs the full height
    set_row(0xB3, 15);
    set_row(0x0A, 15); // graphics outside ASCII do not decide the move
    EXPECT_EQ(psf::clear_bottom_rows(block), 1);
    EXPECT_EQ(block[2 + 16 * 'A' + 1], 0x3C);
    EXPECT_EQ(block[2 + 16 * 'g' + 13], 0x3C);
    EXPECT_EQ(block[2 + 16 * 'g' + 14], 0);
    EXPECT_EQ(block[2 + 16 * 0xB3 + 0], 0x3C);
    EXPECT_EQ(block[2 + 16 * 0xB3 + 15], 0x3C);
    EXPECT_EQ(block[2 + 16 * 0x0A + 14], 0x3C);

    // Already clear: nothing moves.
    EXPECT_EQ(psf::clear_bottom_rows(block), 0);
    EXPECT_EQ(block[2 + 16 * 'A' + 1], 0x3C);
}

} // namespace
