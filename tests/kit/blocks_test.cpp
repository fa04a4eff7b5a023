// blkget, blkput and spriteput.
#include <vector>

#include "kit_fixture.h"

namespace {

// A RasterBlock with room for w x h pixels.
struct Block {
    // Four bytes of header, the width and height, come before the pixels.
    std::vector<uint8_t> storage;
    explicit Block(int w, int h) : storage(4 + static_cast<std::size_t>(w) * h) {}
    // Points into `storage`, so it is valid only while the Block lives and the vector is not
    // resized.
    RasterBlock *get() { return reinterpret_cast<RasterBlock *>(storage.data()); }
};

class BlocksTest : public KitTest {
  protected:
    // A 19 x 19 tile with a distinct value in every pixel, colour 255 on the
    // diagonal.
    void draw_tile(int x, int y) {
        // The remainder applies to 19 * j alone and is at most 190 here, so colours off the
        // diagonal run from 2 to 209. None is 0, which would look like an empty screen, or 255,
        // the diagonal's colour.
        for (int j = 0; j < 19; ++j)
            for (int i = 0; i < 19; ++i)
                drwpoint(SET, i == j ? 255 : 1 + i + 19 * j % 200, x + i, y + j);
    }
};

TEST_F(BlocksTest, GetThenPutCopiesARectangle) {
    draw_tile(30, 40);
    Block b(19, 19);
    ASSERT_EQ(blkget(48, 58, 30, 40, b.get()), 1); // corners in any order
    EXPECT_EQ(b.get()->width, 19);
    EXPECT_EQ(b.get()->height, 19);
    EXPECT_EQ(b.get()->data[1], getpoint(31, 40));
    // Pixels are stored row by row: 19 * 18 + 17 is column 17 of row 18, which is (30 + 17, 40 +
    // 18).
    EXPECT_EQ(b.get()->data[19 * 18 + 17], getpoint(47, 58));
    blkput(SET, 300, 200, b.get());
    for (int j = 0; j < 19; ++j)
        for (int i = 0; i < 19; ++i)
            ASSERT_EQ(getpoint(300 + i, 200 + j), getpoint(30 + i, 40 + j));
    // The area is larger than the copy, so pixels drawn outside it would raise the count.
    EXPECT_EQ(lit(280, 190, 340, 240).size(), 19u * 19u);
}

TEST_F(BlocksTest, GetReadsZeroOffScreenAndIgnoresTheView) {
    fillpage(9);
    setview(0, 0, 0, 0);
    Block b(4, 3);
    // Columns 800 and 801 and row 600 are off the screen and read 0, while the one-pixel view has
    // no effect.
    ASSERT_EQ(blkget(798, 598, 801, 600, b.get()), 1);
    const std::vector<uint8_t> expected{9, 9, 0, 0, 9, 9, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(b.get()->data, b.get()->data + 12), expected);
    Block one(1, 1);
    // The 70002 columns do not fit a 16-bit width. The block has room for one pixel, so the call
    // has to fail before it stores any.
    EXPECT_EQ(blkget(-1, -1, 70000, 0, one.get()), 0); // wider than a block can say
}

TEST_F(BlocksTest, PutClipsAtAllFourEdgesAndToTheView) {
    Block b(19, 19);
    std::fill(b.storage.begin() + 4, b.storage.end(), 8);
    b.get()->width = b.get()->height = 19;
    blkput(SET, -10, -5, b.get());  // 9 x 14 visible
    blkput(SET, 790, 590, b.get()); // 10 x 10
    blkput(SET, 400, -18, b.get()); // 19 x 1
    blkput(SET, -18, 300, b.get()); // 1 x 19
    blkput(SET, 800, 10, b.get());  // none
    EXPECT_EQ(count(8), 9 * 14 + 10 * 10 + 19 + 19);
    fillpage(0);
    setview(100, 100, 109, 104);
    // The block spans 95 to 113 both ways and covers the whole 10 x 5 view.
    blkput(SET, 95, 95, b.get());
    EXPECT_EQ(count(8), 10 * 5);
}

TEST_F(BlocksTest, XorPutTwiceRestoresTheScreen) {
    draw_tile(0, 0);
    Block b(19, 19);
    blkget(0, 0, 18, 18, b.get());
    fillpage(0x55);
    blkput(XOR, 5, 5, b.get());
    EXPECT_EQ(getpoint(6, 5), 0x55 ^ b.get()->data[1]);
    blkput(XOR, 5, 5, b.get());
    EXPECT_EQ(count(0x55), 800 * 600);
}

TEST_F(BlocksTest, SpriteSkipsTheTransparentColour) {
    draw_tile(0, 0);
    Block b(19, 19);
    blkget(0, 0, 18, 18, b.get());
    fillpage(7);
    spriteput(SET, 255, 100, 100, b.get());
    for (int j = 0; j < 19; ++j)
        for (int i = 0; i < 19; ++i)
            ASSERT_EQ(getpoint(100 + i, 100 + j), i == j ? 7 : b.get()->data[j * 19 + i]);
    // In XOR mode the transparent pixels are still left alone.
    fillpage(7);
    spriteput(XOR, 255, 100, 100, b.get());
    // Had the diagonal been drawn, this would be 7 ^ 255 = 248.
    EXPECT_EQ(getpoint(105, 105), 7);
    EXPECT_EQ(getpoint(101, 100), 7 ^ b.get()->data[1]);
    spriteput(XOR, 255, 100, 100, b.get());
    EXPECT_EQ(count(7), 800 * 600);
    // A colour that cannot occur hides nothing.
    spriteput(SET, 256, 100, 100, b.get());
    EXPECT_EQ(getpoint(100, 100), 255);
}

TEST_F(BlocksTest, EmptyBlocksDrawNothing) {
    Block b(1, 1);
    b.get()->width = 0;
    b.get()->height = 5;
    blkput(SET, 0, 0, b.get());
    spriteput(SET, 0, 0, 0, b.get());
    // Read as unsigned 16 bits, -3 would be 65533 columns, far beyond the storage.
    b.get()->width = -3;
    blkput(SET, 0, 0, b.get());
    EXPECT_EQ(count(0), 800 * 600);
}

} // namespace
