/*
 * Steps the pit's special animations call by call and checks how long they last and which cells
 * they leave behind. A test fills player a's pit, installs an animation with its counters in
 * ganimdata, and then either calls it directly or lets runtoend count the calls until it clears
 * gridanimation. Cells are compared by value: 30 and 31 serve as markers for old blocks, 1 to 7
 * are ordinary new ones and 0 is a gap. Some tests reshape the pit, which changes the grid_width
 * and grid_height that the helpers share, so players are filled after the reshape.
 */
#include <gtest/gtest.h>

#include <functional>

#include "kit/kit.h"
#include "pit.h"
#include "specials/animations.h"

namespace {

using Setup = std::function<void(PLAYER &)>;

// One row of the duration table. The setup runs after the pit is filled and the animation
// installed, and writes the counters that the animation starts from.
struct Lifetime {
    const char *name;
    GRIDANIMATION anim;
    Setup setup;
    int calls; // exact number of calls from installation to the end
};

void rowclear(PLAYER &p) {
    p.ganimdata[0] = 1;
    p.ganimdata[1] = 21;
    p.ganimdata[2] = 0;
    p.ganimdata[9] = 5;
}

// Half of the pit full of blocks, so the animations have work to do.
void halffull(PLAYER &p) {
    for (int y = grid_height / 2; y < grid_height; y++) fillrow(p, y, 3);
    // Leaves one gap in the topmost filled row. In a 10 x 22 pit rows 11 to 21 are filled, which
    // makes 109 blocks.
    at(p, 4, grid_height / 2) = 0;
}

TEST_F(PitTest, EachAnimationEndsAfterItsNumberOfCalls) {
    const Lifetime cases[] = {
        {"row clear", standardgridanimation, rowclear, 36},
        {"escalator", staircasegridanimation,
         [](PLAYER &p) {
             p.ganimdata[0] = 0;
             p.ganimdata[1] = 5;
             p.ganimdata[2] = 1;
         },
         50},
        {"wall", wallgridanimation,
         [](PLAYER &p) {
             // Starts at the bottom row, 21, with five calls per row: ten rows make 50 calls.
             p.ganimdata[0] = 21;
             p.ganimdata[1] = 5;
         },
         50},
        {"redraw sweep", freezedrygridanimation, [](PLAYER &p) { p.ganimdata[0] = 219; }, 74},
        {"bridge", bridgegridanimation,
         [](PLAYER &p) {
             p.ganimdata[0] = 999;
             p.ganimdata[1] = 5;
         },
         10},
        {"clear screen", clearscreengridanimation,
         [](PLAYER &p) {
             // Steps 15 down to 0 are sixteen, at three calls each: 48.
             p.ganimdata[0] = 15;
             p.ganimdata[1] = 3;
         },
         48},
        {"junk yard", randomizegridanimation,
         [](PLAYER &p) {
             // 219 is the last cell of a 10 x 22 pit; 74 is its 220 cells divided by three,
             // rounded up.
             p.ganimdata[0] = 219;
             p.ganimdata[1] = 0;
         },
         74},
        {"shackle", shacklegridanimation,
         [](PLAYER &p) {
             p.ganimdata[0] = 0;
             p.ganimdata[1] = 5;
         },
         49},
        {"tower", towergridanimation,
         [](PLAYER &p) {
             p.ganimdata[0] = 12;
             p.ganimdata[1] = -1;
         },
         64},
        {"zam-o-matic 3 rows", zamomaticgridanimation,
         [](PLAYER &p) {
             // Three rows at twenty calls each make 60.
             p.ganimdata[0] = 3;
             p.ganimdata[1] = 20;
         },
         60},
        {"antidote redraw", antedotegridanimation, [](PLAYER &p) { p.ganimdata[0] = 219; }, 220},
        {"death fade", fadegridanimation,
         [](PLAYER &p) {
             // The length follows the screen height instead of the pit: maxy / 4, rounded up.
             p.ganimdata[0] = 0;
             p.ganimdata[9] = 5000;
         },
         (maxy + 3) / 4},
    };
    // The same counts must hold for both fillings, so an animation's length may not depend on the
    // blocks it meets.
    for (bool full : {false, true}) {
        for (const Lifetime &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (full ? " on a half-full pit" : " on an empty pit"));
            makeplayer(a, 0);
            if (full) halffull(a);
            a.gridanimation = c.anim;
            c.setup(a);
            EXPECT_EQ(runtoend(a), c.calls);
            EXPECT_TRUE(outsideuntouched(a));
        }
    }
}

TEST_F(PitTest, JumbleEndsOnceItsCursorHasPassedCellZero) {
    halffull(a);
    start(a, jumblegridanimation, 219);
    // The number of calls is not fixed here, so only bounds are checked: at most one call for each
    // of the 220 cells plus one more.
    const int calls = runtoend(a);
    EXPECT_GT(calls, 0);
    EXPECT_LE(calls, 221);
    EXPECT_TRUE(outsideuntouched(a));
}

// Whatever an animation's data holds, finishing it ends, and it writes
// nothing outside the pit, whatever the pit's size.
TEST_F(PitTest, FinishingFromAnyStateEndsInsideThePit) {
    const GRIDANIMATION all[] = {
        standardgridanimation,    staircasegridanimation, wallgridanimation,
        jumblegridanimation,      freezedrygridanimation, bridgegridanimation,
        clearscreengridanimation, randomizegridanimation, shacklegridanimation,
        towergridanimation,       zamomaticgridanimation, antedotegridanimation,
        fadegridanimation,
    };
    // Besides the usual pit: a wider one, two tiny ones and a wide low one. The last three have
    // fewer rows than the twelve of the shackle and tower patterns.
    const int sizes[][2] = {{10, 22}, {12, 20}, {6, 8}, {4, 3}, {25, 10}};
    // Values at the edges of the usual pit, such as rows 21 and 22 and cells 219 and 220, together
    // with both ends of the 16-bit range.
    const int16_t extremes[] = {-32768, -1000, -1, 0,  1,   2,   5,   7,    9,
                                11,     12,    21, 22, 219, 220, 999, 32767};
    for (const auto &size : sizes) {
        reshape(size[0], size[1]);
        for (std::size_t k = 0; k < std::size(all); k++) {
            SCOPED_TRACE(::testing::Message() << "animation " << k);
            for (int trial = 0; trial < 60; trial++) {
                makeplayer(a, 0);
                halffull(a);
                // The first thirty trials mix edge values; the rest spread random ones over the
                // 16-bit range, where a rand15 result of 0 becomes -32768.
                for (int16_t &d : a.ganimdata) {
                    d = trial < 30 ? extremes[randint(std::size(extremes))]
                                   : static_cast<int16_t>(rand15() * 2 - 32768);
                }
                a.gridanimation = all[k];
                SCOPED_TRACE(::testing::Message()
                             << size[0] << "x" << size[1] << " trial " << trial);
                // The limit lies above 65536, so a counter that has to walk through every 16-bit
                // value can still finish; -1 means the animation did not end.
                const int calls = runtoend(a, 70000);
                ASSERT_NE(calls, -1);
                ASSERT_TRUE(outsideuntouched(a));
            }
        }
    }
}

TEST_F(PitTest, TheWallOnAnEmptyPitLeavesTenRowsWithOneGapEach) {
    start(a, wallgridanimation, 21, 5);
    a.ganimdata[9] = 1;
    // After 49 calls the animation must still be installed; the fiftieth both finishes the wall
    // and removes it.
    for (int call = 1; call < 50; call++) wallgridanimation(&a);
    ASSERT_NE(a.gridanimation, nullptr);
    wallgridanimation(&a);
    EXPECT_EQ(a.gridanimation, nullptr);
    for (int y = 0; y < 22; y++) EXPECT_EQ(blocksin(a, y), y >= 12 ? 9 : 0) << "row " << y;
}

TEST_F(PitTest, TheWallBuildsOneRowEveryFiveCalls) {
    start(a, wallgridanimation, 21, 5);
    for (int call = 1; call <= 15; call++) {
        wallgridanimation(&a);
        // Whole division comes first: call 4 gives 0 blocks, call 5 gives 9 and call 14 gives 18.
        EXPECT_EQ(blocks(a), call / 5 * 9) << "after call " << call;
    }
}

TEST_F(PitTest, BridgeOverwritesTheTopRowAndTheRowAbove) {
    struct Case {
        const char *name;
        int top; // row of a single marked block, or -1 for an empty pit
        std::vector<int> written;
    };
    const Case cases[] = {
        {"empty pit", -1, {20, 21}},
        {"top in row 9", 9, {8, 9}},
        {"top in row 0", 0, {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeplayer(a, 0);
        // Row 21 is filled in each case, so without a marked block it is the top row itself, and
        // rows 20 and 21 get written. A top in row 0 has no row above, which leaves one row.
        fillrow(a, 21, 30);
        if (c.top >= 0) at(a, 3, c.top) = 30;
        start(a, bridgegridanimation, 999, 5);
        EXPECT_EQ(runtoend(a), 10);
        for (int y = 0; y < 22; y++) {
            const bool written =
                std::find(c.written.begin(), c.written.end(), y) != c.written.end();
            if (written) {
                // The first cell that is not '#' must be the gap, and nine blocks in the row mean
                // there is no second one.
                EXPECT_EQ(row(a, y).find_first_not_of('#'), row(a, y).find('.')) << "row " << y;
                EXPECT_EQ(blocksin(a, y), 9) << "row " << y;
            } else {
                std::string before(10, '.');
                if (y == 21) before = std::string(10, '*');
                if (y == c.top) before[3] = '*';
                EXPECT_EQ(row(a, y), before) << "row " << y;
            }
        }
    }
}

TEST_F(PitTest, JunkYardEmptiesDownToItsLimitAndFillsAQuarterBelow) {
    struct Case {
        const char *name;
        int top;
        int limit;
    };
    const Case cases[] = {
        {"empty pit", -1, 14},
        {"top in row 3", 3, 7},
        {"top in row 10", 10, 10},
        {"top in row 20", 20, 14},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int below = 0, cells = 0;
        for (int run = 0; run < 40; run++) {
            makeplayer(a, 0);
            if (c.top >= 0) {
                for (int y = c.top; y < 22; y++) fillrow(a, y, 30);
            }
            start(a, randomizegridanimation, 219, 0);
            a.ganimdata[9] = 1;
            // The first call works out the limit and stores it in data word 1, so it is read
            // before finishanimation runs the rest.
            randomizegridanimation(&a);
            EXPECT_EQ(a.ganimdata[1], c.limit);
            finishanimation(&a);
            for (int y = 0; y < 22; y++) {
                for (int x = 0; x < 10; x++) {
                    const int v = at(a, x, y);
                    // The limit row itself is emptied too. Below it no old 30 may survive, only
                    // gaps and values up to 7.
                    if (y <= c.limit) {
                        ASSERT_EQ(v, 0) << x << "," << y;
                    } else {
                        ASSERT_LE(v, 7);
                        below += v != 0;
                        cells++;
                    }
                }
            }
        }
        // Forty runs give at least 7 rows * 10 cells * 40 = 2800 cells per case, enough for the
        // random share to settle within 0.03 of a quarter.
        EXPECT_NEAR(static_cast<double>(below) / cells, 0.25, 0.03);
    }
}

TEST_F(PitTest, EscalatorRisesFromEitherCornerWithAGapBesideEachStep) {
    for (int right : {1, 0}) {
        SCOPED_TRACE(right ? "rising to the right" : "rising to the left");
        makeplayer(a, 0);
        for (int y = 0; y < 22; y++) fillrow(a, y, 30);
        start(a, staircasegridanimation, 0, 5);
        a.ganimdata[2] = static_cast<int16_t>(right);
        EXPECT_EQ(runtoend(a), 50);
        for (int k = 0; k < 10; k++) {
            // Step k stands k rows above the bottom. Rising right, step 2 is at column 2 of row 19
            // with its gap at column 3; rising left, they are at columns 7 and 6.
            const int y = 21 - k;
            const int x = right ? k : 9 - k;
            const int beside = right ? x + 1 : x - 1;
            EXPECT_GE(at(a, x, y), 1);
            EXPECT_LE(at(a, x, y), 7);
            // The tenth step touches the wall, so its gap would fall outside the pit and there is
            // none to check.
            if (k < 9) {
                EXPECT_EQ(at(a, beside, y), 0) << "beside step " << k;
            }
            for (int other = 0; other < 10; other++) {
                if (other != x && (k == 9 || other != beside)) {
                    EXPECT_EQ(at(a, other, y), 30);
                }
            }
        }
        // Ten steps reach from row 21 up to row 12; the rows above keep their old blocks.
        for (int y = 0; y < 12; y++) EXPECT_EQ(row(a, y), "**********");
    }
}

// Pattern rows and columns as they land in a pit of the given size.
void expectpattern(PLAYER &p, const char (*pattern)[11], bool tower) {
    for (int y = 0; y < grid_height; y++) {
        // The twelve pattern rows are aligned with the floor. In a pit of 22 rows pattern row 0
        // lands on row 10; in one of 7 rows the top five pattern rows are cut off and row 0 shows
        // pattern row 5.
        const int r = y - (grid_height - 12);
        for (int x = 0; x < grid_width; x++) {
            SCOPED_TRACE(::testing::Message() << "cell " << x << "," << y);
            const int v = at(p, x, y);
            // Columns start at the left wall. Cells above the pattern or right of its ten columns
            // count as '0', and a narrower pit loses the pattern's right side.
            const char c = r >= 0 && x < 10 ? pattern[r][x] : '0';
            if (tower) {
                EXPECT_EQ(v, c == '1' ? 16 : 0);
            } else if (c == '1') {
                EXPECT_TRUE(v >= 1 && v <= 7);
            } else {
                // For the shackle '2' clears the cell, while '0' leaves the old 30 in place.
                EXPECT_EQ(v, c == '2' ? 0 : 30);
            }
        }
    }
}

TEST_F(PitTest, ShackleStampsItsRingAndLeavesZeroCellsAlone) {
    const int sizes[][2] = {{10, 22}, {12, 20}, {8, 22}, {10, 7}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(::testing::Message() << size[0] << "x" << size[1]);
        reshape(size[0], size[1]);
        for (int y = 0; y < grid_height; y++) fillrow(a, y, 30);
        start(a, shacklegridanimation, 0, 5);
        EXPECT_EQ(runtoend(a), 49);
        expectpattern(a, shackledata, false);
        EXPECT_TRUE(outsideuntouched(a));
    }
}

TEST_F(PitTest, TowerLeavesOnlyItsOwnCells) {
    const int sizes[][2] = {{10, 22}, {12, 20}, {8, 22}, {10, 7}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(::testing::Message() << size[0] << "x" << size[1]);
        reshape(size[0], size[1]);
        for (int y = 0; y < grid_height; y++) fillrow(a, y, 30);
        start(a, towergridanimation, 12, -1);
        towergridanimation(&a);
        EXPECT_EQ(blocks(a), 0) << "the first call empties the pit";
        // The emptying call above was the first of the 64, which leaves 63.
        EXPECT_EQ(runtoend(a), 63);
        expectpattern(a, towerdata, true);
        EXPECT_TRUE(outsideuntouched(a));
    }
}

TEST_F(PitTest, TowerBuildsFromItsBottomRowOnTheTwentiethCall) {
    start(a, towergridanimation, 12, -1);
    for (int call = 1; call < 20; call++) towergridanimation(&a);
    EXPECT_EQ(blocks(a), 0);
    towergridanimation(&a);
    EXPECT_EQ(row(a, 21), "..******..");
    EXPECT_EQ(blocksin(a, 20), 0);
}

TEST_F(PitTest, JumbleMovesBlocksIntoGapsWithoutLosingAny) {
    // Rows 12, 16 and 20 hold four blocks and rows 14 and 18 three, 18 in all, so blocks and gaps
    // alternate and there is room to move.
    for (int y = 12; y < 22; y += 2) {
        for (int x = y % 4; x < 10; x += 3) at(a, x, y) = static_cast<uint8_t>(1 + x % 7);
    }
    PLAYER before = a;
    const int count = blocks(a);
    start(a, jumblegridanimation, 219);
    a.ganimdata[9] = 1;
    runtoend(a);
    EXPECT_EQ(blocks(a), count);
    // The first 220 bytes are the cells of the 10 x 22 pit. With the count unchanged, a difference
    // here shows that blocks really moved.
    EXPECT_NE(std::memcmp(a.spot, before.spot, 220), 0);
}

TEST_F(PitTest, ZamOMaticPushesJunkRowsUnderneath) {
    fillrow(a, 21, 30);
    at(a, 5, 20) = 31;
    start(a, zamomaticgridanimation, 2, 20);
    for (int call = 1; call < 20; call++) zamomaticgridanimation(&a);
    EXPECT_EQ(row(a, 21), "**********") << "nothing moves before the twentieth call";
    // Two rows at twenty calls make 40, of which 19 have been spent.
    EXPECT_EQ(runtoend(a), 21);
    // Everything rises by two rows: the marker goes from row 20 to 18 and the full row from 21 to
    // 19, with the two new rows of nine blocks beneath.
    EXPECT_EQ(at(a, 5, 18), 31);
    EXPECT_EQ(row(a, 19), "**********");
    for (int y : {20, 21}) EXPECT_EQ(blocksin(a, y), 9);
    EXPECT_EQ(blocks(a), 10 + 1 + 18);
}

TEST_F(PitTest, ClearScreenEmptiesThePitOnItsSixteenthStep) {
    halffull(a);
    const int count = blocks(a);
    start(a, clearscreengridanimation, 15, 3);
    for (int call = 1; call < 48; call++) clearscreengridanimation(&a);
    // After 47 calls not one block is gone; the pit is emptied at once on call 48, which also ends
    // the animation.
    EXPECT_EQ(blocks(a), count);
    clearscreengridanimation(&a);
    EXPECT_EQ(blocks(a), 0);
    EXPECT_EQ(a.gridanimation, nullptr);
}

TEST_F(PitTest, RedrawAnimationsLeaveTheCellsAsTheyAre) {
    for (GRIDANIMATION anim : {freezedrygridanimation, antedotegridanimation}) {
        makeplayer(a, 0);
        halffull(a);
        // A full copy of the player, taken before the start, so that the cells can be compared
        // byte for byte afterwards.
        const PLAYER before = a;
        start(a, anim, 219);
        runtoend(a);
        EXPECT_EQ(std::memcmp(a.spot, before.spot, sizeof a.spot), 0);
    }
}

} // namespace
