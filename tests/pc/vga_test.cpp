// The VGA: modes, the DAC through its ports, dirty rows and the
// conversion the hosts show.
#include <vector>

#include "machine_fixture.h"
#include "pc/vga.h"

namespace {

using Vga = Machine;

// Port 0x3C8 selects the entry and must be written first; the three writes to 0x3C9 are then taken
// as red, green and blue. Components have six bits, 0 to 63.
void set_dac(int index, uint8_t r, uint8_t g, uint8_t b) {
    outportb(0x3C8, static_cast<uint8_t>(index));
    outportb(0x3C9, r);
    outportb(0x3C9, g);
    outportb(0x3C9, b);
}

TEST_F(Vga, ModesSetSizesAndClear) {
    EXPECT_EQ(pc::vga_framebuffer().pixels, nullptr);
    pc::vga_set_mode(pc::VideoMode::Svga1024);
    pc::Framebuffer fb = pc::vga_framebuffer();
    EXPECT_EQ(fb.width, 1024);
    EXPECT_EQ(fb.height, 768);
    fb.pixels[1024 * 768 - 1] = 9;
    pc::vga_set_mode(pc::VideoMode::Text);
    EXPECT_EQ(pc::vga_framebuffer().pixels[1024 * 768 - 1], 9); // kept in text mode
    pc::vga_set_mode(pc::VideoMode::Svga800);
    fb = pc::vga_framebuffer();
    EXPECT_EQ(fb.width, 800);
    EXPECT_EQ(fb.height, 600);
    // This byte lies past the 800 * 600 = 480000 visible ones, so the mode set has to clear the
    // whole buffer and not just the part it shows.
    EXPECT_EQ(fb.pixels[1024 * 768 - 1], 0);
}

TEST_F(Vga, DacWritesAndReadsSixBitTriplesWithAutoIncrement) {
    outportb(0x3C8, 10);
    for (uint8_t v : {1, 2, 3, 4, 5, 0xFF}) outportb(0x3C9, v);
    const uint8_t *dac = pc::vga_dac();
    // Entry 10 starts at byte 30, and 0xFF keeps only its low six bits, 63.
    EXPECT_EQ(std::vector<uint8_t>(dac + 30, dac + 36), (std::vector<uint8_t>{1, 2, 3, 4, 5, 63}));
    outportb(0x3C7, 11);
    EXPECT_EQ(inportb(0x3C9), 4);
    EXPECT_EQ(inportb(0x3C9), 5);
    EXPECT_EQ(inportb(0x3C9), 63);
    outportb(0x3C8, 255);
    for (uint8_t v : {7, 8, 9, 10}) outportb(0x3C9, v); // wraps to entry 0
    EXPECT_EQ(dac[255 * 3 + 2], 9);
    EXPECT_EQ(dac[0], 10);
}

TEST_F(Vga, DirtyRowsAccumulateUntilTaken) {
    pc::vga_set_mode(pc::VideoMode::Svga800);
    int y1, y2;
    ASSERT_TRUE(pc::vga_take_dirty(&y1, &y2)); // the mode set
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(y2, 599);
    EXPECT_FALSE(pc::vga_take_dirty(&y1, &y2));
    // The ranges merge into one: 300 to 310, then -20 clamped to give 0 to 5, then the reversed
    // pair read as 590 to 650 and cut at 599. Together they span 0 to 599.
    pc::vga_touch(300, 310);
    pc::vga_touch(-20, 5);
    pc::vga_touch(650, 590);
    ASSERT_TRUE(pc::vga_take_dirty(&y1, &y2));
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(y2, 599);
    pc::vga_touch(700, 800); // off the screen
    EXPECT_FALSE(pc::vga_take_dirty(&y1, &y2));
    // A palette change can recolour any pixel, so a single entry marks all 600 rows.
    set_dac(3, 1, 1, 1);
    ASSERT_TRUE(pc::vga_take_dirty(&y1, &y2));
    EXPECT_EQ(y2 - y1, 599);
}

TEST_F(Vga, ConvertsRowsThroughTheCurrentPalette) {
    pc::vga_set_mode(pc::VideoMode::Svga800);
    pc::Framebuffer fb = pc::vga_framebuffer();
    fb.pixels[800 * 5 + 0] = 1;
    fb.pixels[800 * 5 + 1] = 2;
    fb.pixels[800 * 6 + 799] = 2;
    set_dac(1, 63, 0, 32);
    set_dac(2, 1, 2, 3);
    std::vector<uint32_t> out(2 * 800);
    pc::vga_to_xrgb(5, 6, out.data(), 800);
    // Six bits widen to eight by repeating the top two at the bottom: 32 becomes 128 + 2 = 0x82,
    // 63 becomes 0xFF and 1 becomes 4.
    EXPECT_EQ(out[0], 0xFF0082u);
    EXPECT_EQ(out[1], 0x04080Cu);
    EXPECT_EQ(out[2], 0u);
    EXPECT_EQ(out[800 + 799], 0x04080Cu);
    set_dac(2, 63, 63, 63); // the lookup follows the DAC
    pc::vga_to_xrgb(5, 5, out.data(), 800);
    EXPECT_EQ(out[1], 0xFFFFFFu);
}

} // namespace
