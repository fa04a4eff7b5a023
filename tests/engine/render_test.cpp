/*
 * Checks the drawing routines by reading the screen back, as pixels or as text. The fixture gives
 * picture s the colour s and loads tile set 0, so a pixel's colour tells which picture or tile was
 * put there. A test then changes the player, calls a drawing routine and compares cells of the
 * pit, which starts at (40, 20) with cells of 19 pixels. Pictures, tile sets and players are
 * reached through global tables, so these must be filled before drawing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/pieces.h"
#include "engine/random.h"
#include "engine/records.h"
#include "engine/render.h"
#include "engine/score.h"
#include "io/screenfont.h"
#include "kit/kit.h"
#include "pc/machine.h"

namespace {

constexpr int bs = 19; // block size

// Picture s is solid colour s; the see-through pictures 8..15 have colour
// 255 (transparent) wherever x + y is odd. Tile b[i][j] of set 0 is solid
// colour 100 + 2 * i + j.
int picturepixel(int s, int dx, int dy) {
    // The conditional binds last, so the range and parity tests together choose 255. Picture 9
    // gives 255 at (1, 0) and 9 at (1, 1); picture 16 gives 16 at both.
    return s >= 8 && s <= 15 && (dx + dy) % 2 ? 255 : s;
}
int tilecolour(int x, int y) {
    return 100 + 2 * (x % 2) + y % 2;
}

// Xors and multiplies pixel by pixel, as 32-bit FNV-1a does, so the result depends on where a
// colour stands as well as on which colours occur. The unsigned product wraps modulo 2^32.
uint32_t screenhash() {
    uint32_t h = 2166136261u;
    for (int y = 0; y <= maxy; y++) {
        for (int x = 0; x <= maxx; x++) h = (h ^ static_cast<uint32_t>(getpoint(x, y))) * 16777619u;
    }
    return h;
}

class Render : public ::testing::Test {
  protected:
    std::vector<std::unique_ptr<uint8_t[]>> storage;
    BGROUND tiles{};
    PLAYER player{};

    // Builds the picture in one buffer of 4 + 361 bytes, width and height first, then the pixels
    // row by row. The storage vector keeps ownership, so the caller must not free the result.
    RasterBlock *solid(int colour, bool seethrough) {
        storage.emplace_back(new uint8_t[4 + bs * bs]);
        auto *b = reinterpret_cast<RasterBlock *>(storage.back().get());
        b->width = bs;
        b->height = bs;
        for (int dy = 0; dy < bs; dy++) {
            for (int dx = 0; dx < bs; dx++) {
                b->data[dy * bs + dx] =
                    static_cast<uint8_t>(seethrough ? picturepixel(colour, dx, dy) : colour);
            }
        }
        return b;
    }

    void SetUp() override {
        pc::reset();
        res800();
        fillpage(0);
        resetrecords();
        seedrandom(1);
        screenfont::install();
        for (int s = 0; s < 256; s++) shape[s] = solid(s, true);
        for (int i = 0; i < 2; i++) {
            for (int j = 0; j < 2; j++) tiles.b[i][j] = solid(100 + 2 * i + j, false);
        }
        bgrnd[0] = &tiles;
        player.gridx = 40;
        player.gridy = 20;
        player.bw = bs;
        player.bh = bs;
        player.alive = 1;
        player.active.type = 255;
        player.buffer.type = 255;
        setscore(&player, 0);
        player.lastscore = 0;
        player.tainted = 0;
    }

    void TearDown() override {
        // The tables are global and outlive the fixture, whose buffers and tiles go away with it.
        // Without this, later code could follow pointers to freed pictures.
        std::fill(std::begin(shape), std::end(shape), nullptr);
        bgrnd[0] = nullptr;
    }

    // Offsets are added without a range check, which the tests use: dx = 19 reads the first column
    // of the next cell, and y = -1 with dy = 18 reads screen row 19, just above the pit.
    int cellpixel(int x, int y, int dx, int dy) {
        return getpoint(player.gridx + x * bs + dx, player.gridy + y * bs + dy);
    }
};

// Cell (3, 4) has tile colour 102, so 102 in a hole means the tile was put down first, while 77
// means the picture went straight over what was there. Where picture and under are equal, the
// picture is opaque.
TEST_F(Render, BlockLooksUnderAfflictions) {
    const uint32_t freezedried = afflict_freezedried, transparency = afflict_transparency,
                   both = freezedried | transparency;
    struct Case {
        uint32_t afflicted;
        uint8_t value;
        int picture; // colour of the picture's solid pixels
        int under;   // what shows through its see-through pixels
    } cases[] = {
        {0, 3, 3, 3},
        {freezedried, 3, 10, 102},
        {transparency, 3, 15, 102},
        {both, 7, 14, 102},
        {transparency, 1, 15, 102},
        {freezedried, 45, 45, 45},
        {both, 61, 61, 61},
        {both, 16, 16, 16},
        {0, 9, 9, 77},
        {freezedried, 9, 9, 77},
        {afflict_psycho, 2, 2, 2},
        {both, 0, 0, 0},
    };
    for (const Case &c : cases) {
        player.afflicted = c.afflicted;
        player.spot[4 * grid_width + 3] = c.value;
        drwfillbox(1, 77, 0, 0, maxx, maxy);
        drawblock(3, 4, &player);
        EXPECT_EQ(cellpixel(3, 4, 0, 0), c.picture) << int(c.afflicted) << " " << int(c.value);
        EXPECT_EQ(cellpixel(3, 4, 1, 0), c.under) << int(c.afflicted) << " " << int(c.value);
        EXPECT_EQ(cellpixel(3, 4, 19, 0), 77); // nothing past the cell
    }
}

TEST_F(Render, BackgroundRepeatsEveryTwoCells) {
    // The first four cells use each tile once; (2, 3) and (9, 21) must come back to colours 101
    // and 103.
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 3}, {9, 21}}) {
        eraseblock(x, y, &player);
        EXPECT_EQ(cellpixel(x, y, 0, 0), tilecolour(x, y));
        EXPECT_EQ(cellpixel(x, y, 18, 18), tilecolour(x, y));
    }
    // A set that was never loaded, or a number past the table, puts nothing.
    for (int set : {7, 50, -3}) {
        player.background = static_cast<int16_t>(set);
        eraseblock(4, 4, &player);
        EXPECT_EQ(cellpixel(4, 4, 0, 0), 0) << set;
    }
}

TEST_F(Render, GridShowsCellsAndAPieceHangingAboveThePit) {
    player.spot[21 * grid_width + 0] = 4;
    player.spot[20 * grid_width + 9] = 50;
    generatepiece(&player.active, 1); // I, upright: frame cells (2,1)..(2,4)
    // With the frame at (3, -2) the piece covers column 5, rows -1 to 2: one cell is above the pit
    // and three are in it.
    player.px = 3;
    player.py = -2;
    drawgrid(&player);

    EXPECT_EQ(cellpixel(0, 21, 0, 0), 4);
    EXPECT_EQ(cellpixel(9, 20, 5, 5), 50);
    EXPECT_EQ(cellpixel(0, 0, 0, 0), tilecolour(0, 0));
    EXPECT_EQ(cellpixel(9, 21, 0, 0), tilecolour(9, 21));
    for (int y = 0; y <= 2; y++) EXPECT_EQ(cellpixel(5, y, 1, 0), 1) << y; // opaque
    EXPECT_EQ(cellpixel(5, 3, 0, 0), tilecolour(5, 3));
    EXPECT_EQ(player.active.visible, 1);
    for (int y = 0; y < player.gridy; y++) {
        for (int x = 0; x <= maxx; x++) ASSERT_EQ(getpoint(x, y), 0) << x << "," << y;
    }
}

TEST_F(Render, PsychoXorsTheWholePit) {
    player.spot[5] = 2;
    drawgrid(&player);
    // Both are one past the last pixel of the cells, and the xor includes them. The loops go one
    // pixel further to show that nothing outside changes.
    int right = player.gridx + grid_width * bs, bottom = player.gridy + grid_height * bs;
    std::vector<int> plain;
    for (int y = player.gridy - 1; y <= bottom + 1; y++) {
        for (int x = player.gridx - 1; x <= right + 1; x++) plain.push_back(getpoint(x, y));
    }
    player.afflicted = afflict_psycho;
    seedrandom(99);
    drawgrid(&player);
    // Seeding again repeats the number drawgrid got, which works only if the colour is its first
    // draw and comes from the same range.
    seedrandom(99);
    int colour = randint(256);
    // Xor with 0 changes nothing, so the test would pass without any effect.
    ASSERT_NE(colour, 0);
    size_t i = 0;
    for (int y = player.gridy - 1; y <= bottom + 1; y++) {
        for (int x = player.gridx - 1; x <= right + 1; x++, i++) {
            bool inside = x >= player.gridx && x <= right && y >= player.gridy && y <= bottom;
            ASSERT_EQ(getpoint(x, y), inside ? plain[i] ^ colour : plain[i]) << x << "," << y;
        }
    }
}

TEST_F(Render, BevelOrder) {
    // Box (10,10)-(20,20), bevel 2, light 1, shadow 2, fill 3. Later
    // lines win the corners: bottom, right, left, top.
    struct Spot {
        int x, y, raised, sunken;
    } spots[] = {
        {10, 10, 1, 2}, {20, 20, 2, 1}, {10, 20, 1, 2}, {20, 10, 1, 2}, {15, 20, 2, 1},
        {20, 15, 2, 1}, {10, 15, 1, 2}, {15, 10, 1, 2}, {11, 11, 1, 2}, {19, 19, 2, 1},
        {12, 12, 3, 3}, {18, 18, 3, 3}, {15, 15, 3, 3},
    };
    drawbox(10, 10, 20, 20, 2, 1, 2, 3);
    for (const Spot &s : spots) EXPECT_EQ(getpoint(s.x, s.y), s.raised) << s.x << "," << s.y;
    // Drawn over the raised box, so each bevel spot has to swap 1 and 2 while the fill stays 3.
    // With bevel 2 the fill runs from 12 to 18.
    drawpit(10, 10, 20, 20, 2, 1, 2, 3);
    for (const Spot &s : spots) EXPECT_EQ(getpoint(s.x, s.y), s.sunken) << s.x << "," << s.y;
    EXPECT_EQ(getpoint(9, 10), 0);
    EXPECT_EQ(getpoint(21, 20), 0);

    drawbox(30, 30, 40, 40, 0, 1, 2, 3); // no bevel: only the fill
    for (auto [x, y] : {std::pair{30, 30}, {40, 40}, {35, 35}}) EXPECT_EQ(getpoint(x, y), 3);
}

TEST_F(Render, ErasePiecePutsBackTilesOrAFixedPicture) {
    // O at frame cells (1,1) (2,1) (1,2) (2,2), frame at cell (4, -2):
    // its top row hangs above the pit, its bottom row is pit row 0.
    generatepiece(&player.active, 7);
    // The frame is at x = 40 + 76 = 116, y = 20 - 38 = -18. The last argument of drawpiece is the
    // top limit, so the cells starting at screen row 1 are left out.
    int x = player.gridx + 4 * bs, y = player.gridy - 2 * bs;
    drawpiece(&player.active, x, y, bs, bs, player.gridy);
    EXPECT_EQ(player.active.visible, 1);
    EXPECT_EQ(cellpixel(5, 0, 0, 0), 7);
    EXPECT_EQ(cellpixel(6, 0, 18, 18), 7);
    EXPECT_EQ(cellpixel(5, -1, 0, 18), 0);

    fillpage(0);
    erasepiece(&player.active, x, y, 4, -2, bs, bs, player.gridy, -1);
    EXPECT_EQ(player.active.visible, 0);
    EXPECT_EQ(cellpixel(5, 0, 3, 3), tilecolour(5, 0));
    EXPECT_EQ(cellpixel(6, 0, 3, 3), tilecolour(6, 0));
    EXPECT_EQ(cellpixel(5, -1, 3, 3), 0);

    // Cells are 10 pixels apart here but pictures stay 19 wide: the last one starts at 320 and
    // reaches 338. The final argument 33 selects that picture, where -1 above asked for tiles.
    drawpiece(&player.active, 300, 300, 10, 10, 0);
    erasepiece(&player.active, 300, 300, 0, 0, 10, 10, 0, 33);
    EXPECT_EQ(getpoint(310, 310), 33);
    EXPECT_EQ(getpoint(338, 338), 33); // each cell gets the whole picture
}

TEST_F(Render, StatsShowVictimRowsAndScore) {
    PLAYER victim{};
    int x = player.gridx, y = player.gridy + grid_height * bs;
    struct Case {
        const char *victim; // null: no victim
        int32_t rows, score;
        const char *victimtext, *rowstext, *scoretext;
    } cases[] = {
        {nullptr, 0, 0, "[*NOBODY*]     ", "0      ", "0      "},
        {"Bob", 7, 42, "Bob            ", "7      ", "42     "},
        {"ABCDEFGHIJKLMNOPQ", 1234567, 12345678, "ABCDEFGHIJKLMNO", "1234567", "1234567"},
        {"ABCDEFGHIJKLMNO", 100, 2147483647, "ABCDEFGHIJKLMNO", "100    ", "2147483"},
    };
    // The screen is not cleared between cases, so the blanks after a short text must wipe out a
    // longer one: 100 follows 1234567. Numbers too long for the field keep their leading digits.
    for (const Case &c : cases) {
        if (c.victim) std::snprintf(victim.name, sizeof victim.name, "%s", c.victim);
        player.enemy = c.victim ? &victim : nullptr;
        player.rows = c.rows;
        setscore(&player, c.score);
        dostats(&player);
        EXPECT_EQ(screenfont::read(x + 65, y + 35, 15, valuecolor), c.victimtext);
        EXPECT_EQ(screenfont::read(x + 135, y + 57, 7, valuecolor), c.rowstext);
        EXPECT_EQ(screenfont::read(x + 135, y + 72, 7, valuecolor), c.scoretext);
        EXPECT_EQ(getpoint(x + 65, y + 36), bgcolor); // opaque: column 0 of ASCII is no ink
    }
    uint32_t before = screenhash();
    dostats(nullptr);
    EXPECT_EQ(screenhash(), before);
}

TEST_F(Render, RoundStartScreen) {
    PLAYER second{};
    std::memcpy(&second, &player, sizeof player);
    std::snprintf(player.name, sizeof player.name, "Ann");
    std::snprintf(second.name, sizeof second.name, "Zed");
    PLAYER dead{};
    dead.gridx = 440;
    dead.gridy = 20;
    dead.alive = 0;
    second.gridx = 240;
    player.spot[21 * grid_width + 2] = 3;
    person[0] = &player;
    person[1] = &second;
    person[2] = &dead;
    prepgrids();

    const int x = player.gridx, y = player.gridy, w = grid_width * bs, h = grid_height * bs;
    // Pit frame: light top-left, shadow bottom-right, fill inside the bevel.
    EXPECT_EQ(getpoint(x - 4, y - 4), 228);
    EXPECT_EQ(getpoint(x - 2, y + 100), 228);
    EXPECT_EQ(getpoint(x + w + 4, y + h + 4), 218);
    EXPECT_EQ(getpoint(x + w + 2, y + 100), 218);
    EXPECT_EQ(getpoint(x - 1, y - 1), 227);
    EXPECT_EQ(getpoint(x + 2 * bs, y + 21 * bs), 3);
    // Panel down to the bottom of the 600-line area.
    EXPECT_EQ(getpoint(x - 4, y + h + 5), 228);
    EXPECT_EQ(getpoint(x + w + 4, 599), 218);
    EXPECT_EQ(getpoint(x + 150, 590), bgcolor);
    // Wells (sunken: shadow top-left) with their fill.
    EXPECT_EQ(getpoint(x + 5, y + h + 58), 218);
    EXPECT_EQ(getpoint(x + 85, y + h + 145), 228);
    EXPECT_EQ(getpoint(x + 40, y + h + 100), 216);
    EXPECT_EQ(getpoint(x + 90, y + h + 120), 218);
    EXPECT_EQ(getpoint(x + 189, y + h + 142), 228);
    EXPECT_EQ(getpoint(x + 150, y + h + 130), 216);
    // Name centred on x + 100 and the bars beside it (t = 12).
    EXPECT_EQ(screenfont::read(x + 88, y + h + 13, 3, 28), "Ann");
    EXPECT_EQ(getpoint(x + 5, y + h + 15), 219);
    EXPECT_EQ(getpoint(x + 83, y + h + 25), 230);
    EXPECT_EQ(getpoint(x + 50, y + h + 20), 14);
    EXPECT_EQ(getpoint(x + 115, y + h + 15), 219);
    EXPECT_EQ(getpoint(x + 190, y + h + 25), 230);
    EXPECT_EQ(getpoint(x + 84, y + h + 20), bgcolor);
    // Labels two rows above the values they head.
    EXPECT_EQ(screenfont::read(x + 9, y + h + 130, 4, labelcolor), "Next");
    EXPECT_EQ(screenfont::read(x + 5, y + h + 35, 7, labelcolor), "Victim:");
    EXPECT_EQ(screenfont::read(x + 90, y + h + 57, 5, labelcolor), " Rows");
    EXPECT_EQ(screenfont::read(x + 90, y + h + 72, 5, labelcolor), "Score");
    EXPECT_EQ(screenfont::read(x + 65, y + h + 35, 15, valuecolor), "[*NOBODY*]     ");
    // The second pit has its own panel; the dead player gets nothing.
    EXPECT_EQ(screenfont::read(second.gridx + 88, y + h + 13, 3, 28), "Zed");
    // 436 is 440 - 4, where a frame round the dead player's pit would begin.
    for (int px = 436; px <= maxx; px++) ASSERT_EQ(getpoint(px, 300), 0) << px;

    // Everything else, as checked once by eye.
    EXPECT_EQ(screenhash(), 4103842917u);
}

} // namespace
