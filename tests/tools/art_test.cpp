/*
 * Checks the palette, clipped drawing and block shading in art.h by reading back colours at chosen
 * indices and points, so a change to colour order or edge handling shows up here.
 */
#include <gtest/gtest.h>

#include "art.h"

namespace {

TEST(GamePalette, IsTheCubeThenTheGreyRampThenBlack) {
    std::array<uint8_t, 768> p = art::game_palette();
    const int levels[6] = {0, 12, 25, 37, 50, 63};
    for (int b = 0; b < 6; ++b)
        for (int g = 0; g < 6; ++g)
            for (int r = 0; r < 6; ++r) {
                int i = art::cube(r, g, b);
                // Entries are 8-bit while the expected levels are 6-bit, so the low two bits are
                // dropped: 255 >> 2 is 63.
                ASSERT_EQ(p[3 * i] >> 2, levels[r]);
                ASSERT_EQ(p[3 * i + 1] >> 2, levels[g]);
                ASSERT_EQ(p[3 * i + 2] >> 2, levels[b]);
            }
    const int ramp[16] = {0, 4, 8, 12, 16, 21, 25, 29, 33, 37, 42, 46, 50, 54, 58, 63};
    for (int i = 0; i < 16; ++i)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(p[3 * art::grey(i) + k] >> 2, ramp[i]);
    for (int i = 232; i < 256; ++i)
        for (int k = 0; k < 3; ++k) ASSERT_EQ(p[3 * i + k], 0);
    EXPECT_EQ(p[3 * art::cube(5, 5, 5)], 255); // full 8-bit white
}

TEST(Canvas, ClipsDrawingAtItsEdges) {
    art::Canvas c(4, 3, 0);
    c.box(-5, -5, 10, 10, 7);
    c.line(-3, 1, 8, 1, 9);
    c.disc(0, 0, 6, 11);
    EXPECT_EQ(c.pixels.size(), 12u);
    EXPECT_EQ(c.get(4, 0), 0);
    EXPECT_EQ(c.get(-1, 0), 0);
    // The disc is drawn last and reaches this corner (9 + 4 is within 6 * 6), so its colour
    // replaces the box's 7.
    EXPECT_EQ(c.get(3, 2), 11);
}

TEST(Block, LightTopLeftDarkBottomRight) {
    art::Canvas c(19, 19, 0);
    art::block(c, 0, 0, 19, {1, 2, 3, 4});
    EXPECT_EQ(c.get(0, 9), 1);
    EXPECT_EQ(c.get(9, 0), 1);
    EXPECT_EQ(c.get(18, 9), 3);
    EXPECT_EQ(c.get(9, 18), 3);
    EXPECT_EQ(c.get(9, 9), 2);
}

} // namespace
