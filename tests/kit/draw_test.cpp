// Modes, points, lines, boxes, circles, fills and the view.
#include <climits>

#include "kit_fixture.h"
#include "pc/vga.h"

namespace {

using DrawTest = KitTest;

TEST_F(DrawTest, ModesSetLimitsAndClearTheScreen) {
    EXPECT_NE(whichvga(), 0);
    EXPECT_EQ(maxx, 799);
    EXPECT_EQ(maxy, 599);
    drwpoint(SET, 9, 10, 10);
    // A small view is left in place on purpose: the fill after res1024 reaches the far corner only
    // if setting the mode resets the view.
    setview(0, 0, 5, 5);
    ASSERT_EQ(res1024(), 1);
    EXPECT_EQ(maxx, 1023);
    EXPECT_EQ(maxy, 767);
    EXPECT_EQ(getpoint(10, 10), 0);
    fillscreen(4); // the view is the whole screen again
    EXPECT_EQ(getpoint(1023, 767), 4);
    EXPECT_EQ(restext(), 1);
    drwpoint(SET, 9, 0, 0); // no pixels in text mode: nothing happens
    EXPECT_EQ(getpoint(0, 0), 0);
}

TEST_F(DrawTest, PointsClipAndReadZeroOffScreen) {
    // 300 - 256 = 44, the value read back below.
    drwpoint(SET, 300, 0, 0); // colour modulo 256
    drwpoint(SET, 7, 799, 599);
    // The extreme coordinates show that clipping comes before any address is worked out, where
    // they would overflow.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {800, 5}, {5, 600}, {INT_MIN, INT_MAX}})
        drwpoint(SET, 7, x, y);
    EXPECT_EQ(getpoint(0, 0), 44);
    EXPECT_EQ(getpoint(799, 599), 7);
    EXPECT_EQ(lit(0, 0, 799, 599).size(), 2u);
    EXPECT_EQ(getpoint(-1, 0), 0);
    EXPECT_EQ(getpoint(800, 599), 0);
    EXPECT_EQ(getpoint(0, 600), 0);
}

TEST_F(DrawTest, XorModeTogglesBits) {
    drwpoint(SET, 0x0F, 3, 3);
    drwpoint(XOR, 0x3C, 3, 3);
    // 0x0F ^ 0x3C = 0x33.
    EXPECT_EQ(getpoint(3, 3), 0x33);
    drwfillbox(XOR, 0x3C, 0, 0, 9, 9);
    // The same box with its corners swapped must hit the same pixels, so the two calls cancel and
    // only the point remains.
    drwfillbox(XOR, 0x3C, 9, 9, 0, 0);
    EXPECT_EQ(getpoint(3, 3), 0x33);
    EXPECT_EQ(lit(0, 0, 20, 20).size(), 1u);
}

TEST_F(DrawTest, LinesIncludeBothEndsInEitherDirection) {
    struct Case {
        int x1, y1, x2, y2;
        const char *expected; // the box (0,0)-(5,3)
    };
    // The line from (0,0) to (5,2) is listed both ways and must give one picture. Its exact
    // heights 0, 0.4, 0.8, 1.2, 1.6 and 2 round to rows 0, 0, 1, 1, 2 and 2.
    const Case cases[] = {
        {0, 0, 5, 0, "######\n......\n......\n......\n"},
        {2, 3, 2, 0, "..#...\n..#...\n..#...\n..#...\n"},
        {0, 0, 3, 3, "#.....\n.#....\n..#...\n...#..\n"},
        {0, 0, 5, 2, "##....\n..##..\n....##\n......\n"},
        {5, 2, 0, 0, "##....\n..##..\n....##\n......\n"},
        {1, 3, 0, 0, "#.....\n#.....\n.#....\n.#....\n"},
        {4, 1, 4, 1, "......\n....#.\n......\n......\n"},
    };
    for (const Case &c : cases) {
        fillpage(0);
        drwline(SET, 1, c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(picture(0, 0, 5, 3, 1), c.expected)
            << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
}

TEST_F(DrawTest, LinesFarOffScreenDrawTheirVisiblePart) {
    drwline(SET, 1, -1000000, 10, 1000000, 10);
    EXPECT_EQ(count(1), 800);
    fillpage(0);
    // The end points are 2^32 - 1 apart, more than an int holds, so the line code needs wider
    // arithmetic for its differences. The visible part runs from (0,0) to (599,599), which is 600
    // pixels.
    drwline(SET, 1, INT_MIN, INT_MIN, INT_MAX, INT_MAX); // the diagonal through the origin
    EXPECT_EQ(getpoint(0, 0), 1);
    EXPECT_EQ(getpoint(599, 599), 1);
    EXPECT_EQ(count(1), 600);
    fillpage(0);
    // Column -5 is off the screen over the whole length, though the rows cross it.
    drwline(SET, 1, -5, -5, -5, 5000);
    EXPECT_EQ(count(1), 0);
}

TEST_F(DrawTest, FillBoxCornersInclusiveAnyOrderClippedAtEveryEdge) {
    drwfillbox(SET, 2, 12, 13, 10, 11);
    EXPECT_EQ(lit(0, 0, 30, 30).size(), 9u);
    EXPECT_EQ(getpoint(10, 11), 2);
    EXPECT_EQ(getpoint(12, 13), 2);
    fillpage(0);
    drwfillbox(SET, 3, -10, -10, 1, 1);       // top-left
    drwfillbox(SET, 3, 798, -10, 900, 0);     // top-right
    drwfillbox(SET, 3, -10, 599, 0, 700);     // bottom-left
    drwfillbox(SET, 3, 799, 598, 1000, 1000); // bottom-right
    // The visible corners are 2 x 2, 2 x 1, 1 x 1 and 1 x 2 pixels.
    EXPECT_EQ(count(3), 4 + 2 + 1 + 2);
}

TEST_F(DrawTest, ViewClipsEveryCallAndFillscreenFillsOnlyIt) {
    ASSERT_EQ(setview(100, 50, 90, 60), 1); // corners in any order
    fillscreen(5);
    EXPECT_EQ(count(5), 11 * 11);
    EXPECT_EQ(getpoint(90, 50), 5);
    EXPECT_EQ(getpoint(100, 60), 5);
    drwline(SET, 6, 0, 55, 799, 55);
    EXPECT_EQ(count(6), 11);
    // One column left of the view, so the count must stay as it is until the circle is drawn.
    drwpoint(SET, 6, 89, 55);
    // The view's corners are about 7 pixels from the centre, so a radius of 40 fills all 121
    // pixels, including those of the line.
    drwfillcircle(SET, 6, 95, 55, 40);
    EXPECT_EQ(count(6), 121);
    fillpage(7); // the whole screen, whatever the view
    EXPECT_EQ(count(7), 800 * 600);
}

TEST_F(DrawTest, SetviewOffScreenKeepsTheOldView) {
    ASSERT_EQ(setview(10, 10, 20, 20), 1);
    EXPECT_EQ(setview(800, 0, 900, 10), 0);
    EXPECT_EQ(setview(-20, -20, -1, -1), 0);
    // 121 is the 11 x 11 view from before, which shows that neither failed call changed it.
    fillscreen(1);
    EXPECT_EQ(count(1), 121);
    ASSERT_EQ(setview(-50, 590, 5, 700), 1); // partly on screen: the part that is
    fillscreen(2);
    // Clipped to columns 0 to 5 and rows 590 to 599.
    EXPECT_EQ(count(2), 6 * 10);
}

TEST_F(DrawTest, CirclesAreSymmetricOutlinesOfTheirDiscs) {
    drwcircle(SET, 1, 50, 50, 0);
    EXPECT_EQ(lit(0, 0, 100, 100), (Points{{50, 50}}));
    fillpage(0);
    drwcircle(SET, 1, 50, 50, 2);
    EXPECT_EQ(picture(47, 47, 53, 53, 1), ".......\n"
                                          "..###..\n"
                                          ".#...#.\n"
                                          ".#...#.\n"
                                          ".#...#.\n"
                                          "..###..\n"
                                          ".......\n");
    fillpage(0);
    drwfillcircle(SET, 1, 50, 50, 2);
    EXPECT_EQ(picture(47, 47, 53, 53, 1), ".......\n"
                                          "..###..\n"
                                          ".#####.\n"
                                          ".#####.\n"
                                          ".#####.\n"
                                          "..###..\n"
                                          ".......\n");
    for (int r : {1, 5, 13, 40}) {
        fillpage(0);
        drwcircle(SET, 1, 400, 300, r);
        const Points ring = lit(0, 0, 799, 599);
        for (auto [x, y] : ring) {
            const int dx = x - 400, dy = y - 300;
            // A left-right mirror and a swap of the axes together produce all eight symmetries of
            // the circle, so two checks per pixel are enough.
            EXPECT_TRUE(ring.count({400 - dx, 300 + dy}) && ring.count({400 + dy, 300 + dx}));
            // r * r + r is just under (r + 0.5) squared, so no pixel lies more than half a pixel
            // outside the circle. The next check keeps the ring within about one pixel on the
            // inside: for r = 5 the squared distance runs from 16 to 30.
            EXPECT_LE(dx * dx + dy * dy, r * r + r);
            EXPECT_GT(dx * dx + dy * dy, (r - 1) * (r - 1) - 1) << r;
        }
        EXPECT_TRUE(ring.count({400 + r, 300}) && ring.count({400, 300 - r}));
        // Filling the disc covers the ring exactly.
        drwfillcircle(SET, 1, 400, 300, r);
        const Points disc = lit(0, 0, 799, 599);
        for (auto p : ring) EXPECT_TRUE(disc.count(p));
    }
    fillpage(0);
    // A negative radius draws nothing.
    drwcircle(SET, 1, 0, 0, -3);
    drwfillcircle(SET, 1, 0, 0, -3);
    EXPECT_EQ(count(1), 0);
}

TEST_F(DrawTest, XorCirclesUndoThemselvesAndClipAtEdges) {
    drwfillbox(SET, 0x81, 0, 0, 799, 599);
    // The centres lie in a corner, on two edges, off the screen and in the middle, so the clipped
    // shapes are covered as well as a whole one.
    for (auto [x, y] : {std::pair{0, 0}, {799, 300}, {400, 599}, {-5, -5}, {400, 300}}) {
        drwcircle(XOR, 0x18, x, y, 13);
        drwfillcircle(XOR, 0x18, x, y, 13);
        // Ring and disc are each drawn twice. 0x81 comes back everywhere only if both calls touch
        // the same pixels, clipped ones included.
        drwfillcircle(XOR, 0x18, x, y, 13);
        drwcircle(XOR, 0x18, x, y, 13);
    }
    EXPECT_EQ(count(0x81), 800 * 600);
}

// The host converts only the rows the kit reports as written.
TEST_F(DrawTest, DrawingMarksExactlyTheRowsItWrites) {
    struct Case {
        const char *name;
        void (*draw)();
        int y1, y2; // -1: nothing marked
    };
    // Rows are expected after clipping and in ascending order: the filled circle at y = 5 with
    // radius 13 spans -8 to 18 and reports 0 to 18, and the box given from 30 to 10 reports 10 to
    // 30.
    const Case cases[] = {
        {"point", [] { drwpoint(SET, 1, 5, 7); }, 7, 7},
        {"box", [] { drwfillbox(XOR, 1, 0, 30, 9, 10); }, 10, 30},
        {"line", [] { drwline(SET, 1, 0, 100, 50, 40); }, 40, 100},
        {"circle", [] { drwcircle(SET, 1, 100, 100, 13); }, 87, 113},
        {"fill circle", [] { drwfillcircle(SET, 1, 100, 5, 13); }, 0, 18},
        {"text", [] { drwstring(SET, 1, 2, "x", 0, 590); }, 590, 599},
        {"page", [] { fillpage(3); }, 0, 599},
        {"off screen", [] { drwfillbox(SET, 1, -9, -9, -1, -1); }, -1, -1},
        {"outside view",
         [] {
             // The point at (20,20) is on the screen but outside this view, so its row must not be
             // reported.
             setview(0, 0, 9, 9);
             drwpoint(SET, 1, 20, 20);
         },
         -1, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the view a case may have set, so the order of the cases does not matter.
        setview(0, 0, maxx, maxy);
        int y1 = -1, y2 = -1;
        // Taking the rows also clears them, which discards what SetUp or the case before has
        // marked.
        pc::vga_take_dirty(&y1, &y2);
        c.draw();
        // Set back to -1 so that rows from the first take cannot pass for a result of this case.
        y1 = y2 = -1;
        pc::vga_take_dirty(&y1, &y2);
        EXPECT_EQ(y1, c.y1);
        EXPECT_EQ(y2, c.y2);
    }
}

} // namespace
