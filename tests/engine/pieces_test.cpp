/*
 * Checks how pieces are generated, rotated, tested for collision, written to the pit, cleared as
 * rows and drawn at random, plus the bit count, scaling and random number helpers. The piece tests
 * share a fixture that resets the engine and puts one player in slot 0. Most then set up that
 * player's grid or the global draw tables, call an engine function and read the state back. The
 * pit is 10 cells wide and 22 rows high, row 0 at the top, with a cell stored at row * grid_width
 * + column.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/precision.h"
#include "support/players.h"

using namespace testplayers;

namespace {

class Pieces : public ::testing::Test {
  protected:
    void SetUp() override {
        resetengine();
        p = addplayer(0);
    }
    void TearDown() override { clearpictures(); }
    PLAYER *p = nullptr;
};

// The rotation is set after generatepiece, which resets it to 0; in the other order the requested
// rotation would be lost.
PIECE piece(int type, int rotation) {
    PIECE pc;
    generatepiece(&pc, static_cast<uint8_t>(type));
    pc.rotation = static_cast<uint8_t>(rotation);
    return pc;
}

TEST_F(Pieces, GeneratePieceCopiesTheTableAndStartsUnrotated) {
    PIECE pc;
    // Nonzero values go in first, so the zeros expected below can only come from generatepiece.
    pc.rotation = 3;
    pc.visible = 1;
    generatepiece(&pc, 5);
    EXPECT_EQ(pc.type, 5);
    EXPECT_EQ(pc.rotation, 0);
    EXPECT_EQ(pc.visible, 0);
    EXPECT_EQ(0, std::memcmp(pc.bloc, piecedata[5], sizeof pc.bloc));
}

TEST_F(Pieces, RotationsWrapBothWays) {
    PIECE pc = piece(6, 0);
    rotatepieceleft(&pc);
    EXPECT_EQ(pc.rotation, 3);
    rotatepieceright(&pc);
    EXPECT_EQ(pc.rotation, 0);
    pc.rotation = 3;
    rotatepieceright(&pc);
    EXPECT_EQ(pc.rotation, 0);
}

// The 28 rotations, cell by cell as (x, y) in the 5 x 5 frame.
TEST_F(Pieces, TableHoldsEveryRotation) {
    // Each pair of digits is one cell, x then y: "21222324" is (2,1), (2,2), (2,3), (2,4), a
    // vertical bar. The order of the cells matters too, since the strings are compared whole.
    const char *const rotations[8][4] = {
        {"", "", "", ""},
        {"21222324", "02122232", "20212223", "12223242"}, // I
        {"11122223", "21311222", "21223233", "22321323"}, // S
        {"31223223", "12222333", "21122213", "11212232"}, // Z
        {"21221323", "11122232", "21312223", "12223233"}, // J
        {"21222333", "12223213", "11212223", "31122232"}, // L
        {"12223223", "21122223", "21122232", "21223223"}, // T
        {"11211222", "11211222", "11211222", "11211222"}, // O
    };
    // Type 0 has no cells, only -1 in each coordinate, so the digit comparison below starts at
    // type 1.
    for (int r = 0; r < 4; r++)
        for (int k = 0; k < 8; k++) EXPECT_EQ(piecedata[0][r][k], -1);
    for (int t = 1; t <= 7; t++)
        for (int r = 0; r < 4; r++) {
            std::string cells;
            for (int k = 0; k < 8; k++) cells += static_cast<char>('0' + piecedata[t][r][k]);
            EXPECT_EQ(cells, rotations[t][r]) << "type " << t << " rotation " << r;
        }
}

// Every rotation of every piece holds four distinct cells in the 5 x 5 frame.
TEST_F(Pieces, TableCellsStayInTheFrame) {
    for (int t = 1; t <= 7; t++) {
        for (int r = 0; r < 4; r++) {
            const int16_t *c = piecedata[t][r];
            for (int k = 0; k < 4; k++) {
                EXPECT_GE(c[2 * k], 0);
                EXPECT_LE(c[2 * k], 4);
                EXPECT_GE(c[2 * k + 1], 0);
                EXPECT_LE(c[2 * k + 1], 4);
                // Comparing with the earlier cells alone covers each pair once, six pairs for four
                // cells.
                for (int m = 0; m < k; m++)
                    EXPECT_FALSE(c[2 * k] == c[2 * m] && c[2 * k + 1] == c[2 * m + 1])
                        << "type " << t << " rotation " << r;
            }
        }
    }
}

TEST_F(Pieces, CollisionAtTheEdgesOfThePit) {
    // Row 0 is full so that any cell reaching the pit's top row collides.
    std::memset(p->spot, 9, static_cast<size_t>(grid_width));
    struct Case {
        int type, rotation, px, py, hit;
        const char *what;
    };
    const Case cases[] = {
        {1, 0, -2, 10, 0, "vertical I in column 0"},
        {1, 0, -3, 10, 1, "vertical I in column -1"},
        {1, 1, 6, 10, 0, "flat I ending in the last column"},
        {1, 1, 7, 10, 1, "flat I reaching column grid_width"},
        {1, 0, 3, 17, 0, "vertical I on the bottom row"},
        {1, 0, 3, 18, 1, "vertical I reaching row grid_height"},
        {1, 0, 3, -5, 0, "vertical I wholly above the pit"},
        {1, 0, 3, -4, 1, "vertical I touching the full top row"},
        {7, 0, -2, -9, 1, "above the pit but past the left wall"},
        {7, 0, 8, -9, 1, "above the pit but past the right wall"},
        {7, 0, 0, -3, 0, "O piece on row -1 only"},
    };
    for (const Case &c : cases) {
        PIECE pc = piece(c.type, c.rotation);
        EXPECT_EQ(collisioncheck(c.px, c.py, &pc, p->spot), c.hit) << c.what;
    }
}

TEST_F(Pieces, SetPieceWritesOnlyCellsInThePit) {
    PIECE pc = piece(1, 0); // cells (2,1)..(2,4)
    // The cells fall in column 4 + 2 = 6 on rows -2, -1, 0 and 1. The two rows with negative
    // numbers must be skipped, or the write would land in front of the grid.
    setpiece(4, -3, &pc, p->spot);
    EXPECT_EQ(p->spot[0 * grid_width + 6], 1);
    EXPECT_EQ(p->spot[1 * grid_width + 6], 1);
    EXPECT_EQ(gridhaspieces(p), 2);
    // The hidden rows ahead of the pit are untouched.
    for (uint8_t b : p->dummtdata) EXPECT_EQ(b, 0);
}

TEST_F(Pieces, SetAndDrawPieceWritesAtThePlayersPosition) {
    PIECE pc = piece(7, 0);
    p->px = 3;
    p->py = 19;
    setanddrawpiece(&pc, p);
    // The O's cells have x and y of 1 or 2, so px = 3 and py = 19 give columns 4 and 5 on rows 20
    // and 21.
    for (int y : {20, 21})
        for (int x : {4, 5}) EXPECT_EQ(p->spot[y * grid_width + x], 7);
    EXPECT_EQ(gridhaspieces(p), 4);
}

TEST_F(Pieces, CondenseRemovesFullRowsAroundAnIncompleteOne) {
    fillrows(p, {
                    "3.........",
                    "**********",
                    "2222.22222",
                    "**********",
                    "4.......4.",
                });
    // The five rows fill the pit from row 17 to 21. Row 19 has one full row below it and drops to
    // 20; row 17 has two and drops to 19; row 21 stays.
    EXPECT_EQ(condensegrid(p), 2);
    EXPECT_EQ(rowtext(p, 21), "#.......#.");
    EXPECT_EQ(rowtext(p, 20), "####.#####");
    EXPECT_EQ(rowtext(p, 19), "#.........");
    EXPECT_EQ(p->spot[19 * grid_width], 3);
    EXPECT_EQ(gridhaspieces(p), 1 + 9 + 2);
    // Row numbers as they were before any removal.
    EXPECT_EQ(p->ganimdata[0], 2);
    // ganimdata[0] holds the number of full rows, and their row numbers follow from the top down.
    EXPECT_EQ(p->ganimdata[1], 18);
    EXPECT_EQ(p->ganimdata[2], 20);
    EXPECT_EQ(p->ganimdata[3], 0);
    EXPECT_EQ(p->ganimdata[9], 5);
}

TEST_F(Pieces, CondenseWithNoFullRowChangesNothing) {
    fillrows(p, {"*********."});
    // 77 is a marker: it survives only if condensegrid leaves the animation data alone when no row
    // is full.
    p->ganimdata[0] = 77;
    EXPECT_EQ(condensegrid(p), 0);
    EXPECT_EQ(gridhaspieces(p), 9);
    EXPECT_EQ(p->ganimdata[0], 77);
    EXPECT_EQ(p->gridanimation, nullptr);
}

TEST_F(Pieces, CondenseFinishesTheRunningAnimationFirst) {
    // A lambda converts to a plain function pointer only without captures, so the counter is
    // static and has to be cleared by hand.
    static int calls;
    calls = 0;
    p->gridanimation = [](PLAYER *q) {
        if (++calls == 3) q->gridanimation = nullptr;
    };
    fillrows(p, {"**********"});
    // The stub removes itself on its third call. Exactly three calls show that condensegrid keeps
    // running the old animation until the pointer is cleared, before a new one takes over.
    EXPECT_EQ(condensegrid(p), 1);
    EXPECT_EQ(calls, 3);
}

TEST_F(Pieces, FullAndEmptyPitCounts) {
    EXPECT_EQ(gridhaspieces(p), 0);
    std::memset(p->spot, 1, static_cast<size_t>(cellcount()));
    EXPECT_EQ(gridhaspieces(p), 220);
    EXPECT_EQ(condensegrid(p), 22);
    EXPECT_EQ(gridhaspieces(p), 0);
}

// Only Antidote (13) adds to the firing player's antidotes without a victim.
TEST_F(Pieces, FourRowsWithThreeSpecialsFireTheRightmostOfTheLowest) {
    struct Case {
        char upper;
        const char *lowest;
        int antedotes;
    };
    // 'n' is 13 Antidote; 'b' is 1 Slow Down, which leaves antidotes alone.
    const Case cases[] = {{'n', "*n******b*", 0}, {'b', "*b******n*", 1}};
    for (const Case &c : cases) {
        p = addplayer(0);
        fillrows(p, {"**********", "**********", "**********", c.lowest});
        // Special cells are stored as 40 plus the letter's offset from 'a', so 'n' becomes 53.
        // This one sits in the topmost of the four full rows. In the first case it is an Antidote,
        // as is the left special below, yet the count stays 0 because the 'b' further right in the
        // lowest row is the one fired.
        p->spot[18 * grid_width] = static_cast<uint8_t>(40 + c.upper - 'a');
        EXPECT_EQ(condensegrid(p), 4);
        EXPECT_EQ(p->antedotes, c.antedotes) << c.lowest;
    }
}

TEST_F(Pieces, FreshDrawsFollowTheWeights) {
    // With no chance of a repeat, each draw depends on the weights alone.
    std::fill(std::begin(repeatprob), std::end(repeatprob), 0);
    constexpr int draws = 85000;
    std::array<int, 8> seen{};
    for (int n = 0; n < draws; n++) seen[pickpiece(0)]++;
    EXPECT_EQ(seen[0], 0);
    for (int t = 1; t <= 7; t++) {
        // The weights add up to 85, so a piece of weight 15 is expected 85000 * 15 / 85 = 15000
        // times, give or take 600.
        double expected = draws * pprob[t] / 85.0;
        EXPECT_NEAR(seen[t], expected, expected * 0.04) << "type " << t;
    }
}

TEST_F(Pieces, RepeatsFollowTheRepeatChance) {
    constexpr int draws = 40000;
    int repeats = 0;
    for (int n = 0; n < draws; n++) {
        // Set again before each draw, because a draw that gives another piece would change the
        // last pick and with it the repeat chance being measured.
        last_pick[1] = 1;
        if (pickpiece(1) == 1) repeats++;
    }
    // 45% repeats plus the fresh draws that give I again.
    EXPECT_NEAR(repeats / double(draws), 0.45 + 0.55 * 15 / 85.0, 0.012);
}

TEST_F(Pieces, CertainRepeatNeverChanges) {
    for (int t = 1; t <= 7; t++) {
        repeatprob[t] = 100;
        // The last pick has to be the piece whose chance is 100, since the chance is looked up for
        // the piece drawn last.
        last_pick[2] = static_cast<int16_t>(t);
        for (int n = 0; n < 500; n++) ASSERT_EQ(pickpiece(2), t);
        repeatprob[t] = 0;
    }
}

TEST_F(Pieces, NoWeightsGiveOAndKeepTheLastPick) {
    std::fill(std::begin(pprob), std::end(pprob), 0);
    std::fill(std::begin(repeatprob), std::end(repeatprob), 0);
    // With every weight at 0 the draw falls back to 7, the O, and does not record it: last_pick
    // still reads 2.
    EXPECT_EQ(pickpiece(3), 7);
    EXPECT_EQ(last_pick[3], 2);
}

TEST(Bits, CountBits) {
    const std::pair<uint32_t, int> cases[] = {
        {0, 0}, {1, 1}, {0x7F, 7}, {0x80000000u, 1}, {0xFFFFFFFFu, 32}, {0x50, 2}};
    for (auto [num, bits] : cases) EXPECT_EQ(countbits(num), bits) << num;
}

TEST(Precision, ProductsTruncateTheExtendedResult) {
    // 0.6 and 0.95 are stored slightly below their decimal values, so 70 * 0.6 is just under 42
    // and truncates to 41. Rounding the product to a double first would give exactly 42. Negative
    // results truncate towards zero: -3.5 becomes -3.
    EXPECT_EQ(scaleint(70, 0.6), 41);
    EXPECT_EQ(scaleint(1000, 0.95), 949);
    EXPECT_EQ(scaleint(40, 0.95), 37);
    EXPECT_EQ(scaleint(70, 1.5), 105);
    EXPECT_EQ(scaleint(-7, 0.5), -3);
}

TEST(Precision, SpeedUpSeries) {
    // Each step scales the truncated value before it, so the losses add up: 70 gives 66.5 and then
    // 66, which gives 62.7 and then 62. From 40 the product is just under 38, hence 37.
    const int series[] = {70, 66, 62, 58, 55, 52, 49, 46, 43, 40, 37, 35};
    int v = series[0];
    for (int expected : series) {
        EXPECT_EQ(v, expected);
        v = scaleint(v, 0.95);
    }
}

TEST(Random, RandintStaysInRangeAndRepeatsPerSeed) {
    seedrandom(1234);
    int first[20];
    for (int &v : first) {
        v = randint(7);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 7);
    }
    seedrandom(1234);
    for (int v : first) EXPECT_EQ(randint(7), v);
    // An empty range gives 0 and does not divide by zero; callers may pass a count that is 0.
    EXPECT_EQ(randint(0), 0);
    EXPECT_EQ(randint(1), 0);
}

} // namespace
