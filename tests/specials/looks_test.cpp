// The looks of an afflicted pit, drawn with the shipped sprite sheet,
// saved as a picture and checked in the saved file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render.h"
#include "kit/kit.h"
#include "kit/pcx.h"
#include "pit.h"
#include "specials/specials.h"

namespace {

constexpr int cellsize = 19;

// A file that can't be opened gives an empty vector, so the caller notices it when decoding. The
// braces pick the iterator constructor, since stream iterators don't convert to bytes.
std::vector<uint8_t> readfile(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the flat squares of PitTest with cells cut from the real sheet, then compares the saved
// file pixel by pixel with those same cells.
class LooksTest : public PitTest {
  protected:
    void SetUp() override {
        PitTest::SetUp();
        pcx::Image sheet;
        const std::string sheetfile = TUMBLOX_DATA_DIR "/res800.pcx";
        const std::vector<uint8_t> bytes = readfile(sheetfile);
        ASSERT_TRUE(pcx::decode(bytes.data(), bytes.size(), sheet));
        RGB pal[256];
        for (int i = 0; i < 256; i++) {
            // Palette entries in the file have eight bits and the VGA palette takes six, so 255
            // becomes 63.
            pal[i] = RGB{static_cast<uint8_t>(sheet.palette[3 * i] >> 2),
                         static_cast<uint8_t>(sheet.palette[3 * i + 1] >> 2),
                         static_cast<uint8_t>(sheet.palette[3 * i + 2] >> 2)};
        }
        palset(pal, 0, 255);
        // The sheet has to be on the screen before any cut, because cut reads its cells back from
        // there. The fillpage below then wipes it.
        ASSERT_EQ(pcxput(SET, 0, 0, sheetfile.c_str()), 1);
        for (int n = 0; n < 256; n++) cut(n, shape[n]);
        // Cells 80 and 81 are neighbours on the sheet, with 100 and 101 right below them, so
        // together they form one 2 x 2 tile pattern. The first index is the column and the second
        // the row.
        cut(80, tiles.b[0][0]);
        cut(81, tiles.b[1][0]);
        cut(100, tiles.b[0][1]);
        cut(101, tiles.b[1][1]);
        bgrnd[0] = &tiles;
        fillpage(bgcolor);

        // A ragged stack with a special block in it.
        for (int y = 12; y < 22; y++) {
            for (int x = 0; x < 10; x++) {
                // The condition leaves holes, as at (2, 12) where 14 + 36 = 50 divides by 5, so
                // tiles are checked between blocks too.
                if ((x * 7 + y * 3) % 5 != 0) at(b, x, y) = static_cast<uint8_t>(1 + (x + y) % 7);
            }
        }
        at(b, 4, 15) = 40 + 11;
        b.gridx = 30;
        b.gridy = 5;
        a.enemy = &b;
    }

    // Sheet cell n into a block of its own.
    void cut(int n, RasterBlock *&block) {
        // Growing the outer vector moves the inner ones without moving their bytes, so block
        // pointers handed out earlier stay good.
        cells.emplace_back(sizeof(RasterBlock) + cellsize * cellsize);
        block = reinterpret_cast<RasterBlock *>(cells.back().data());
        // The sheet has 20 cells to a row. Cell 45 is column 5 of row 2, so it starts at (95, 38).
        const int x = (n % 20) * cellsize, y = (n / 20) * cellsize;
        blkget(x, y, x + cellsize - 1, y + cellsize - 1, block);
    }

    // The pit drawn on its tiles with its frame and panel strip, saved and
    // read back.
    pcx::Image save(const std::string &name) {
        drawbox(b.gridx - 4, b.gridy - 4, b.gridx + 194, b.gridy + 22 * 19 + 4, 3, 228, 218, 227);
        // Tiles go down first, since a block picture lets them show through wherever its pixel is
        // 255.
        for (int y = 0; y < 22; y++) {
            for (int x = 0; x < 10; x++) eraseblock(x, y, &b);
        }
        for (int i = 0; i < 220; i++) {
            if (b.spot[i]) drawblock(i % 10, i / 10, &b);
        }
        // The psycho grid comes last so that it covers tiles and blocks alike; expectlooks applies
        // one mask to both.
        if (b.afflicted & afflict_psycho) drawgrid(&b);
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tumblox-looks";
        std::filesystem::create_directories(dir);
        const std::string file = (dir / (name + ".pcx")).string();
        EXPECT_EQ(
            pcxmake(b.gridx - 5, b.gridy - 5, b.gridx + 195, b.gridy + 22 * 19 + 172, file.c_str()),
            1);
        pcx::Image saved;
        const std::vector<uint8_t> bytes = readfile(file);
        EXPECT_TRUE(pcx::decode(bytes.data(), bytes.size(), saved));
        return saved;
    }

    // Pixel (i, j) of cell (x, y) in the saved picture.
    static int pixel(const pcx::Image &saved, int x, int y, int i, int j) {
        // The 5s skip the margin that save keeps around the pit, so cell (0, 0) starts at pixel
        // (5, 5) of the file.
        return saved.pixels[(5 + y * cellsize + j) * saved.width + 5 + x * cellsize + i];
    }

    // The cell as picture `look` shows over its tile.
    static int expected(int look, int x, int y, int i, int j) {
        const int k = j * cellsize + i;
        const int c = shape[look]->data[k];
        return c != 255 ? c : bgrnd[0]->b[x % 2][y % 2]->data[k];
    }

    // Every cell of the saved pit looks as `lookof` says; `mask` is XORed
    // over all of it.
    template <typename Look> void expectlooks(const pcx::Image &saved, Look lookof, int mask) {
        for (int y = 0; y < 22; y++) {
            for (int x = 0; x < 10; x++) {
                for (int j = 0; j < cellsize; j++) {
                    for (int i = 0; i < cellsize; i++) {
                        const int v = at(b, x, y);
                        const int want = v ? expected(lookof(v), x, y, i, j)
                                           : bgrnd[0]->b[x % 2][y % 2]->data[j * cellsize + i];
                        // ASSERT stops at the first wrong pixel, where EXPECT could print up to
                        // 79420 messages.
                        ASSERT_EQ(pixel(saved, x, y, i, j), want ^ mask)
                            << "cell " << x << "," << y << " pixel " << i << "," << j;
                    }
                }
            }
        }
    }

    // The global shape pointers and the tile set lead into these buffers, so they must live as
    // long as the fixture. The next fixture's Pictures points the globals at its own blocks.
    std::vector<std::vector<uint8_t>> cells;
    BGROUND tiles;
};

TEST_F(LooksTest, PlainPit) {
    expectlooks(
        save("plain"), [](int v) { return v; }, 0);
}

TEST_F(LooksTest, FreezeDriedBlocksShowTheirFrozenPictures) {
    activatespecial(9, &a);
    finishanimation(&b);
    const pcx::Image saved = save("freeze-dried");
    // Blocks 1..7 are shown by pictures 8..14. The special block, 51, is past that range and keeps
    // its own look.
    expectlooks(
        saved, [](int v) { return v < 8 ? v + 7 : v; }, 0);
    // Picture 49 is 40 + 9. This reads pixel 9 of the icon's top line, at offset 70 in the strip
    // and 150 lines below the pit.
    EXPECT_EQ(saved.pixels[(5 + 22 * 19 + 150) * saved.width + 5 + 70 + 9], shape[49]->data[9])
        << "the icon stands in the strip";
}

TEST_F(LooksTest, TransparentBlocksAllShowOnePicture) {
    activatespecial(15, &a);
    finishanimation(&b);
    expectlooks(
        save("transparency"), [](int v) { return v < 8 ? 15 : v; }, 0);
}

TEST_F(LooksTest, PsychoXorsOneColourOverThePit) {
    activatespecial(19, &a);
    const pcx::Image saved = save("psycho");
    // Cell (0, 0) is empty because the stack starts at row 12, so the saved pixel is the tile
    // pixel XORed with the mask. XORing the tile in again leaves the mask alone.
    const int mask = pixel(saved, 0, 0, 0, 0) ^ bgrnd[0]->b[0][0]->data[0];
    EXPECT_NE(mask, 0);
    expectlooks(
        saved, [](int v) { return v; }, mask);
}

} // namespace
