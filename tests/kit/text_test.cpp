// Fonts and opaque text.
#include <cstring>

#include "kit_fixture.h"

namespace {

// Draws strings with the built-in font or a tiny one set through fontset, then counts pixels or
// compares a text picture of the screen. A glyph takes 16 bytes, one per row, with bit 7 as the
// leftmost pixel. Cells are opaque, so ink and background pixels together must add up to the
// visible cell area, which is how clipping is measured.
class TextTest : public KitTest {
  protected:
    // A 3 x 2 font: 'a' has ink on its left column, every other glyph blank.
    static Font small_font() {
        Font f{};
        f.width = 3;
        f.height = 2;
        f.data[16 * 'a'] = 0x80;
        // All eight bits are set, but a width of 3 shows only the first three.
        f.data[16 * 'a' + 1] = 0xFF;
        f.data[16 * 0xE9] = 0x20; // characters above 127 have glyphs too
        return f;
    }
};

TEST_F(TextTest, BuiltInFontIsEightBySixteenWithAsciiGlyphs) {
    int w = 0, h = 0;
    fontgetinfo(&w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 16);
    drwstring(SET, 1, 2, " ", 0, 0);
    EXPECT_EQ(count(2), 8 * 16);
    for (char c : std::string("09AZaz!~")) {
        fillpage(0);
        drwstring(SET, 1, 2, std::string(1, c).c_str(), 0, 0);
        EXPECT_GT(count(1), 4) << c;
        EXPECT_EQ(count(1) + count(2), 8 * 16) << c;
    }
    // Different letters look different.
    fillpage(0);
    drwstring(SET, 1, 0, "O0", 0, 0);
    EXPECT_NE(picture(0, 0, 7, 15, 1), picture(8, 0, 15, 15, 1));
}

TEST_F(TextTest, DrawsOpaqueCellsWithBit7Leftmost) {
    const Font f = small_font();
    fontset(&f);
    int w = 0, h = 0;
    fontgetinfo(&w, &h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    fillpage(9);
    // Where char is signed, \xE9 is negative, so this also checks that the glyph is looked up by
    // its unsigned value. The 9s around the text show as '?'.
    drwstring(SET, 1, 0, "ab\xE9", 10, 20);
    EXPECT_EQ(picture(9, 19, 19, 22, 1), "???????????\n"
                                         "?#.......#?\n"
                                         "?###......?\n"
                                         "???????????\n");
}

TEST_F(TextTest, XorModeXorsInkAndBackground) {
    const Font f = small_font();
    fontset(&f);
    fillpage(0x0F);
    drwstring(XOR, 0x01, 0x10, "a", 0, 0);
    // Ink gives 0x0F ^ 0x01 = 0x0E and background 0x0F ^ 0x10 = 0x1F; drawing again undoes both.
    EXPECT_EQ(getpoint(0, 0), 0x0E);
    EXPECT_EQ(getpoint(1, 0), 0x1F);
    drwstring(XOR, 0x01, 0x10, "a", 0, 0);
    EXPECT_EQ(count(0x0F), 800 * 600);
}

TEST_F(TextTest, TextClipsAtEdgesAndView) {
    drwstring(SET, 1, 2, "AB", -12, -10); // 4 columns and 6 rows show
    EXPECT_EQ(count(1) + count(2), 4 * 6);
    fillpage(0);
    // Columns 795..799 and rows 590..599 remain, 5 x 10.
    drwstring(SET, 1, 2, "AB", 795, 590);
    EXPECT_EQ(count(1) + count(2), 5 * 10);
    fillpage(0);
    setview(0, 0, 3, 3);
    drwstring(SET, 1, 2, "Hello", 0, 0);
    EXPECT_EQ(count(1) + count(2), 16);
}

TEST_F(TextTest, OversizedFontsAreCutToEightBySixteen) {
    Font f = small_font();
    // One byte per row and 16 rows per glyph hold no more than 8 x 16, so larger sizes would read
    // into other glyphs.
    f.width = 40;
    f.height = 200;
    fontset(&f);
    int w = 0, h = 0;
    fontgetinfo(&w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 16);
    drwstring(SET, 1, 2, "a", 0, 0);
    EXPECT_EQ(count(1) + count(2), 8 * 16);
}

} // namespace
