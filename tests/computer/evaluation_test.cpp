// Scoring of placements on scratch grids.
#include <gtest/gtest.h>

#include <cstring>

#include "computer/computer.h"
#include "engine/pieces.h"
#include "engine/random.h"
#include "pit.h"

namespace {

class Evaluation : public ::testing::Test {
  protected:
    void SetUp() override {
        resetrecords();
        seedrandom(1);
    }
};

// The rows are drawn at the bottom of the pit, the last one on the floor; a shorter list leaves
// the rows above it empty.
struct DensityCase {
    const char *what;
    std::initializer_list<std::string> rows;
    int density;
};

TEST_F(Evaluation, DensityCostsHeightAndOneTenPerHoledColumn) {
    // The height of the stack costs 10 a row, and each column with a hole costs 10 more however
    // many holes it has. Four rows with one holed column give 40 + 10 = 50; three rows with two
    // such columns give 30 + 20, the same.
    const DensityCase cases[] = {
        {"empty pit", {}, 0},
        {"one full row", {"XXXXXXXXXX"}, 10},
        {"one hole in a column", {"X.........", "X.........", "..........", "X........."}, 50},
        {"two holes in a column", {"X.........", "..........", "..........", "X........."}, 50},
        {"a hole in each of two columns", {"XX........", "..........", "XX........"}, 50},
        {"hole under a lower first block", {"X.........", "XX........", "X........."}, 40},
        {"gap beside a column is no hole", {"X.........", "X.........", "X........."}, 30},
    };
    for (const DensityCase &c : cases) {
        uint8_t grid[250] = {};
        drawrows(grid, c.rows);
        EXPECT_EQ(countdensity(grid), c.density) << c.what;
    }
}

TEST_F(Evaluation, CountBlocksAndCopyCoverThePitOnly) {
    uint8_t grid[250] = {};
    drawrows(grid, {"X.X.X.....", "XXXXXXXXXX"});
    // The pit is 22 rows of 10 cells, so index 220 is the first cell after it. The grid has 250,
    // which leaves room to test that bound.
    grid[220] = 9; // past the pit
    EXPECT_EQ(countblocks(grid), 13);

    uint8_t copy[250] = {};
    copygrid(copy, grid);
    EXPECT_EQ(countblocks(copy), 13);
    EXPECT_EQ(copy[220], 0);
}

TEST_F(Evaluation, CondenseReportsRightmostSpecialOfLowestFullRow) {
    uint8_t grid[250] = {};
    // Full rows at 18 (special at column 2) and 20 (specials at 3 and 7).
    drawrows(grid, {"XXSXXXXXXX", "X.........", "XXXSXXX4XX", "X.X......."});
    // Gives the cell drawn as 4 a value unlike the other specials, so that x_special shows which
    // cell was picked.
    grid[20 * 10 + 7] = 50;

    uint8_t kept[250];
    copygrid(kept, grid);
    // With 1 as second argument the full rows are counted and the special is reported, but the
    // grid stays as it is; with 0 the rows are also removed.
    EXPECT_EQ(condenseminigrid(kept, 1), 2);
    EXPECT_EQ(x_special, 50);
    EXPECT_EQ(countblocks(kept), countblocks(grid));

    EXPECT_EQ(condenseminigrid(grid, 0), 2);
    EXPECT_EQ(x_special, 50);
    uint8_t expected[250] = {};
    // Rows 19 and 21 survive and end up at 20 and 21, with the cells above them empty.
    drawrows(expected, {"X.........", "X.X......."});
    EXPECT_EQ(0, std::memcmp(grid, expected, 220));
}

TEST_F(Evaluation, CondenseWithoutFullRowsReportsNoSpecial) {
    uint8_t grid[250] = {};
    drawrows(grid, {"SSSSSSSSS."});
    // A leftover value shows that the call clears x_special itself. The specials in this row do
    // not count, because its last cell is empty.
    x_special = 7;
    EXPECT_EQ(condenseminigrid(grid, 0), 0);
    EXPECT_EQ(x_special, 0);
    EXPECT_EQ(countblocks(grid), 9);
}

TEST_F(Evaluation, CsetpieceDropsCellsAboveThePitButTracksLowestRow) {
    auto p = makecomputer(9, 1); // vertical I: rows py+1 .. py+4
    uint8_t grid[250] = {};
    // Starts below any row, since csetpiece raises x_height to the lowest row it meets, the one
    // with the greatest index.
    x_height = -1000;
    // With py at -3 the piece covers rows -2 to 1. The two cells above the pit must not be
    // written, as their indexes would fall before the grid.
    csetpiece(0, -3, &p->active, grid);
    EXPECT_EQ(countblocks(grid), 2);
    EXPECT_EQ(grid[0 * 10 + 2], 1);
    EXPECT_EQ(grid[1 * 10 + 2], 1);
    EXPECT_EQ(x_height, 1);
}

struct EmptyPitCase {
    const char *what;
    uint8_t type;
    int grot;
    double score;
    int lowest;
};

TEST_F(Evaluation, EmptyPitScoresByRowsSpanned) {
    // The score is 1000 minus the density: the O spans two rows, so 1000 - 20 = 980. Row 21 is the
    // floor.
    const EmptyPitCase cases[] = {
        {"O", 7, 0, 980, 21},
        {"vertical I", 1, 0, 960, 21},
        {"flat I", 1, 1, 990, 21},
    };
    for (const EmptyPitCase &c : cases) {
        auto p = makecomputer(9, c.type);
        thinkfor(p.get());
        p->brain.gx = 2;
        p->brain.grot = static_cast<int16_t>(c.grot);
        EXPECT_EQ(trymove(), c.score) << c.what;
        EXPECT_EQ(x_height, c.lowest) << c.what;
        EXPECT_EQ(x_row, 0) << c.what;
        EXPECT_EQ(countblocks(p->spot), 0) << c.what << ": the real pit is untouched";
    }
}

TEST_F(Evaluation, RowCompletingCandidateIsScoredWithTheRowInPlace) {
    auto p = makecomputer(9, 1);
    drawrows(p->spot, {"XXXXXXXXX."});
    thinkfor(p.get());
    p->brain.gx = 7; // vertical I into column 9
    p->brain.grot = 0;
    EXPECT_EQ(trymove(), 1000 - 4 * 10);
    EXPECT_EQ(x_row, 1);
}

TEST_F(Evaluation, BlockedOrOutOfRangeCandidatesAreImpossible) {
    struct Case {
        const char *what;
        int gx, grot;
    };
    const Case cases[] = {
        {"column left of range", -3, 0}, {"column right of range", 11, 0},
        {"negative turns", 2, -1},       {"too many turns", 2, 4},
        {"path through blocks", 0, 0},   {"turn into blocks", 3, 1},
    };
    auto p = makecomputer(9, 1); // vertical I at column 5, rows -1..2
    p->spot[1 * 10 + 3] = 1;     // blocks the way left
    p->spot[0 * 10 + 6] = 1;     // blocks the flat turn
    thinkfor(p.get());
    for (const Case &c : cases) {
        p->brain.gx = static_cast<int16_t>(c.gx);
        p->brain.grot = static_cast<int16_t>(c.grot);
        EXPECT_EQ(trymove(), -1000) << c.what;
    }
    p->brain.gx = 3;
    p->brain.grot = 0;
    // The block in row 0 makes the stack 22 rows high, and both lone blocks have empty cells below
    // them, so two columns count as holed: 1000 - 220 - 20 = 760.
    EXPECT_EQ(trymove(), 1000 - 22 * 10 - 2 * 10) << "straight down is free";
}

} // namespace
