// The text screen as the VGA shows it.
#include <gtest/gtest.h>

#include <vector>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/romfont.h"
#include "pc/textmode.h"
#include "pc/vga.h"

namespace {

class TextMode : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::reset();
        pc::vga_set_cursor(79, 24);
    }
    std::vector<uint32_t> screen = std::vector<uint32_t>(640 * 400, 0x123456);
    uint32_t at(int x, int y) const { return screen[y * 640 + x]; }
    void draw(int r1 = 0, int r2 = 24) {
        pc::text_to_xrgb(r1, r2, screen.data() + r1 * 16 * 640, 640);
    }
};

TEST_F(TextMode, CellsFromTheRomFontInTheirAttributeColours) {
    pc::vga_text()[80 + 2] = 0x1E00 | 'A'; // yellow on blue, row 1 column 2
    draw();
    for (int line = 0; line < 16; ++line)
        for (int x = 0; x < 8; ++x) {
            bool ink = pc::rom_font['A'][line] & (0x80 >> x);
            ASSERT_EQ(at(16 + x, 16 + line), ink ? 0xFFFF55u : 0x0000AAu) << x << "," << line;
        }
    EXPECT_EQ(at(15, 20), 0x000000u);            // a blank cell beside it
    EXPECT_EQ(at(639, 24 * 16 + 13), 0xAAAAAAu); // the cursor's underline, light grey
    EXPECT_EQ(at(639, 24 * 16 + 15), 0u);
}

TEST_F(TextMode, BlinkBitKeepsTheDarkBackgroundAndTheDacDecidesColours) {
    pc::vga_text()[0] = 0x9F00 | ' '; // blinking white on blue
    outportb(0x3C8, 1);               // DAC entry 1 becomes orange
    outportb(0x3C9, 63);
    outportb(0x3C9, 32);
    outportb(0x3C9, 0);
    draw(0, 0);
    EXPECT_EQ(at(0, 0), 0xFF8200u);
}

TEST_F(TextMode, CursorUnderlinesItsCellAndOnlyTheRowsAskedForAreDrawn) {
    pc::vga_set_cursor(3, 2);
    draw(2, 2);
    for (int line = 0; line < 16; ++line)
        EXPECT_EQ(at(24 + 4, 32 + line), line == 13 || line == 14 ? 0xAAAAAAu : 0u) << line;
    EXPECT_EQ(at(0, 31), 0x123456u); // row 1 untouched
    EXPECT_EQ(at(0, 48), 0x123456u); // row 3 untouched
    draw(24, 30);                    // rows past the screen are not drawn
    EXPECT_EQ(at(0, 399), 0u);
}

TEST_F(TextMode, MovingTheCursorMarksItsOldAndNewRows) {
    int y1, y2;
    pc::vga_take_dirty(&y1, &y2);
    pc::vga_set_cursor(0, 5);
    ASSERT_TRUE(pc::vga_take_dirty(&y1, &y2));
    EXPECT_EQ(y1, 5);
    EXPECT_EQ(y2, 24);
    pc::vga_set_cursor(0, 5);
    EXPECT_FALSE(pc::vga_take_dirty(&y1, &y2));
}

} // namespace
