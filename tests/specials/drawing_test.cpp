// What the animations and specials leave on the screen.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render.h"
#include "kit/kit.h"
#include "pit.h"
#include "specials/animations.h"
#include "specials/specials.h"

namespace {

// Drawing is checked by reading single pixels back. PitTest gives each picture a flat colour equal
// to its number, so a pixel tells which picture covers it: 53 can only be shape[53], while empty
// cells show tilecolour.
class DrawingTest : public PitTest {
  protected:
    // The pit's pixels, row by row.
    std::vector<uint8_t> pitpixels(PLAYER &p) {
        // For the 10 by 22 pit with 19-pixel cells this holds 190 * 418 = 79420 bytes, so two
        // snapshots compare with a plain vector inequality.
        std::vector<uint8_t> v;
        for (int y = p.gridy; y < p.gridy + grid_height * p.bh; y++) {
            for (int x = p.gridx; x < p.gridx + grid_width * p.bw; x++) {
                v.push_back(static_cast<uint8_t>(getpoint(x, y)));
            }
        }
        return v;
    }
    // A sweep picture has 16 columns of rising colour, so 100..115 means the left one and 120..135
    // the right one. The ranges don't overlap, nor do they touch the block colours 1..7 or the
    // tile colour 250.
    static bool inrange(int c, int first) { return c >= first && c < first + 16; }
};

// The two sweep pictures slide in from both edges of the cleared rows,
// each held to its own half of the pit, and meet in the middle.
TEST_F(DrawingTest, RowClearSweepDrawsThirtyFiveTimesThenRedraws) {
    // This block lies below both cleared rows. Its colour, 3, must show again once the last call
    // has redrawn the pit.
    at(a, 0, 21) = 3;
    start(a, standardgridanimation, 2);
    a.ganimdata[1] = 17;
    a.ganimdata[2] = 20;
    a.ganimdata[3] = 0;
    a.ganimdata[9] = 5;
    const int middle = a.gridx + 10 * 19 / 2 + 1;
    std::vector<uint8_t> before = pitpixels(a);
    int drawn = 0;
    // The limit of 40 lets a sweep that never ends fail the check on the drawn count instead of
    // hanging the test.
    for (int call = 1; a.gridanimation && call <= 40; call++) {
        standardgridanimation(&a);
        const std::vector<uint8_t> now = pitpixels(a);
        bool sweep = false;
        for (int y = a.gridy; y < a.gridy + 22 * 19; y++) {
            for (int x = a.gridx; x < a.gridx + 190; x++) {
                const int c = getpoint(x, y);
                if (!inrange(c, leftsweep) && !inrange(c, rightsweep)) continue;
                sweep = true;
                const int row = (y - a.gridy) / 19;
                ASSERT_TRUE(row == 17 || row == 20) << "sweep outside the cleared rows at " << y;
                ASSERT_TRUE(inrange(c, leftsweep) ? x <= middle : x >= middle)
                    << "a sweep picture left its half at " << x;
            }
        }
        // The pointer is cleared by the call that finishes, so calls 1 to 35 land here and call 36
        // takes the other branch.
        if (a.gridanimation) {
            EXPECT_TRUE(sweep && now != before) << "call " << call << " drew";
            drawn++;
        } else {
            EXPECT_EQ(call, 36);
            EXPECT_FALSE(sweep) << "the last call redraws the pit";
            EXPECT_EQ(getpoint(a.gridx + 5, a.gridy + 21 * 19 + 5), 3);
        }
        before = now;
    }
    EXPECT_EQ(drawn, 35);
    // Point (0, 0) lies outside the pit, which starts at (10, 10). If the sweep left drawing
    // limited to its rows, this pixel would not change.
    drwpoint(SET, 77, 0, 0);
    EXPECT_EQ(getpoint(0, 0), 77) << "the whole screen is drawable again";
}

TEST_F(DrawingTest, DeathFadeTurnsThePlayersColumnGreyOnce) {
    // The grey map divides by 16, so 100 becomes 6. A second pass over the same pixels would give
    // 0, which is how the checks below prove that the column is greyed once.
    fillpage(100);
    start(a, fadegridanimation, 0);
    a.ganimdata[9] = 5000;
    EXPECT_EQ(runtoend(a), 150);
    // The strip read runs to gridx + 194; its first 10 * 19 + 9 pixels
    // turn grey.
    const int left = a.gridx - 5, right = a.gridx + 190 + 4;
    // With gridx 10 the grey columns are 5 to 203, which is 199 pixels. The samples run from the
    // top line to the bottom one because the fade covers the full screen height, not just the pit.
    for (int y : {0, 1, 300, maxy - 1}) {
        EXPECT_EQ(getpoint(left, y), 100 / 16) << y;
        EXPECT_EQ(getpoint(right - 1, y), 100 / 16) << y;
        EXPECT_EQ(getpoint(left - 1, y), 100) << y;
        EXPECT_EQ(getpoint(right, y), 100) << y;
    }
}

TEST_F(DrawingTest, ClearScreenFlashesThroughFallingColours) {
    start(a, clearscreengridanimation, 15, 3);
    for (int step = 1; step <= 3; step++) {
        // The second start value, 3, is the number of calls per colour, so the corners are read
        // after every third call: 231, then 230, then 229.
        for (int call = 0; call < 3; call++) clearscreengridanimation(&a);
        EXPECT_EQ(getpoint(a.gridx, a.gridy), 232 - step);
        EXPECT_EQ(getpoint(a.gridx + 190, a.gridy + 418), 232 - step);
    }
    finishanimation(&a);
    EXPECT_EQ(getpoint(a.gridx + 100, a.gridy + 200), tilecolour);
}

TEST_F(DrawingTest, AfflictionIconsStandInTheVictimsStrip) {
    // Each pair is a special and the x offset of its icon in the strip.
    const int cases[][2] = {{9, 70}, {15, 130}, {10, 90}, {11, 110}, {5, 50}, {18, 150}, {19, 170}};
    a.enemy = &b;
    for (const auto &c : cases) {
        activatespecial(c[0], &a);
        finishanimation(&b);
        EXPECT_EQ(getpoint(b.gridx + c[1], panely(&b) + 150), 40 + c[0]) << specialname[c[0]];
        EXPECT_EQ(getpoint(b.gridx + c[1] + 18, panely(&b) + 168), 40 + c[0]);
    }
}

TEST_F(DrawingTest, AntidoteIconsStopAtFive) {
    for (int k = 1; k <= 6; k++) activatespecial(13, &a);
    int icons = 0;
    for (int y = panely(&a) + 80; y < panely(&a) + 120; y++) {
        // An icon is picture 40 plus the special's number, so antidotes show colour 53. Five full
        // squares of 19 x 19 make 1805 pixels; a sixth icon would raise the sum.
        for (int x = a.gridx; x < a.gridx + 250; x++) icons += getpoint(x, y) == 53;
    }
    EXPECT_EQ(icons, 5 * 19 * 19);
    EXPECT_EQ(getpoint(a.gridx + 90, panely(&a) + 90), 53);
    EXPECT_EQ(getpoint(a.gridx + 170 + 18, panely(&a) + 90 + 18), 53);
}

TEST_F(DrawingTest, ZamOMaticBarFillsItsWell) {
    a.enemy = &b;
    activatespecial(7, &a);
    const int y = panely(&a) + 122;
    EXPECT_NE(getpoint(a.gridx + 91, y), 47);
    // The bar is 95 pixels wide, from offset 92 to 186. The check at 91 pins its left edge.
    for (int x = 92; x <= 186; x++) EXPECT_EQ(getpoint(a.gridx + x, y), 47) << x;
    EXPECT_EQ(getpoint(a.gridx + 186, y + 18), 47);
}

} // namespace
