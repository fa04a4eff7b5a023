// Fitting the screen into the window.
#ifdef TUMBLOX_HAVE_SDL
#include <gtest/gtest.h>

#include <vector>

#include "host/sdl/scale.h"

namespace {

using sdl::Area;

// The tighter side sets the size and the rest is split evenly: 1000 x 600 allows a width of 600 *
// 4 / 3 = 800, leaving 200, so x is 100. Divisions round down, so the one spare column of 321 x
// 240 stays on the right. A 1 x 1 window gets a height of 0, which users of the area have to
// expect.
TEST(SdlScale, LargestCentredFourByThreeArea) {
    struct Case {
        int w, h;
        Area a;
    };
    const Case cases[] = {
        {800, 600, {0, 0, 800, 600}},  {1000, 600, {100, 0, 800, 600}},
        {800, 700, {0, 50, 800, 600}}, {1920, 1080, {240, 0, 1440, 1080}},
        {321, 240, {0, 0, 320, 240}},  {1, 1, {0, 0, 1, 0}},
    };
    for (const Case &c : cases) {
        Area a = sdl::fit_4_3(c.w, c.h);
        EXPECT_EQ(a.x, c.a.x) << c.w << "x" << c.h;
        EXPECT_EQ(a.y, c.a.y) << c.w << "x" << c.h;
        EXPECT_EQ(a.w, c.a.w) << c.w << "x" << c.h;
        EXPECT_EQ(a.h, c.a.h) << c.w << "x" << c.h;
    }
}

// The scale asked for is an upper limit. It drops to the largest whole one whose 800 x 600
// multiple fits both ways: in 3840 x 2160, 8 becomes 3, as 4 would need 2400 rows. The position
// includes the usable area's own origin, 1920 + (3840 - 2400) / 2 = 2640 on the second display,
// and goes negative when even scale 1 is too big.
TEST(SdlScale, WindowWithinTheUsableAreaCentred) {
    struct Case {
        int scale;
        Area usable;
        Area placed;
        int fitted;
    };
    const Case cases[] = {
        {1, {0, 0, 1280, 1024}, {240, 212, 800, 600}, 1},
        {2, {0, 0, 1280, 1024}, {240, 212, 800, 600}, 1},
        {8, {0, 0, 3840, 2160}, {720, 180, 2400, 1800}, 3},
        {2, {0, 0, 1600, 1200}, {0, 0, 1600, 1200}, 2},
        {4, {1920, 30, 3840, 2130}, {2640, 195, 2400, 1800}, 3}, // a second display, a panel
        {3, {0, 0, 640, 480}, {-80, -60, 800, 600}, 1},          // too small for any: scale 1
    };
    for (const Case &c : cases) {
        sdl::Placement p = sdl::place_window(c.scale, c.usable);
        EXPECT_EQ(p.scale, c.fitted) << c.scale;
        EXPECT_EQ(p.area.x, c.placed.x) << c.scale;
        EXPECT_EQ(p.area.y, c.placed.y) << c.scale;
        EXPECT_EQ(p.area.w, c.placed.w) << c.scale;
        EXPECT_EQ(p.area.h, c.placed.h) << c.scale;
    }
}

// The window rows of a band are exactly those that show its picture rows.
TEST(SdlScale, WindowRowsOfAPictureBand) {
    // Both bounds are inclusive. Rows 16 to 31 of 400 shown in 600 start at 16 * 1.5 = 24 and end
    // at 47, since row 48 already shows picture row 32.
    int first, last;
    sdl::window_rows(16, 31, 400, {0, 0, 800, 600}, &first, &last); // text row 1
    EXPECT_EQ(first, 24);
    EXPECT_EQ(last, 47);
    sdl::window_rows(0, 599, 600, {100, 50, 800, 600}, &first, &last);
    EXPECT_EQ(first, 50);
    EXPECT_EQ(last, 649);
    for (int height : {400, 600, 768})
        for (Area to : {Area{0, 0, 800, 600}, Area{7, 3, 333, 250}, Area{0, 0, 1440, 1080}})
            for (int y = 0; y < height; y += 37) {
                // When the picture shrinks, some of its rows are not shown: with 768 rows in 250,
                // window rows 12 and 13 show 36 and 39, so row 37 must yield a range without any
                // row of the area.
                sdl::window_rows(y, y, height, to, &first, &last);
                for (int r = to.y; r < to.y + to.h; ++r) {
                    bool shows = (r - to.y) * height / to.h == y;
                    EXPECT_EQ(shows, r >= first && r <= last) << height << " row " << y;
                }
            }
}

TEST(SdlScale, NearestPixelsIntoTheArea) {
    // 3 x 2 picture into a 6 x 4 area at (1, 1) of an 8 x 6 window
    const uint32_t picture[] = {1, 2, 3, 4, 5, 6};
    std::vector<uint32_t> window(8 * 6, 0);
    // The rows asked for may reach past the area: 0 and 5 lie above and below it and stay 0.
    sdl::scale_rows(picture, 3, 2, 3, {1, 1, 6, 4}, 0, 5, window.data(), 8);
    const std::vector<uint32_t> expected = {
        0, 0, 0, 0, 0, 0, 0, 0, //
        0, 1, 1, 2, 2, 3, 3, 0, //
        0, 1, 1, 2, 2, 3, 3, 0, //
        0, 4, 4, 5, 5, 6, 6, 0, //
        0, 4, 4, 5, 5, 6, 6, 0, //
        0, 0, 0, 0, 0, 0, 0, 0, //
    };
    EXPECT_EQ(window, expected);

    // only the rows asked for; 640 columns shown in 800
    std::vector<uint32_t> wide(640), out(800 * 3, 0);
    // Each pixel holds its own column number, so the output tells which column was read.
    for (int x = 0; x < 640; ++x) wide[x] = static_cast<uint32_t>(x);
    sdl::scale_rows(wide.data(), 640, 1, 640, {0, 0, 800, 3}, 1, 1, out.data(), 800);
    EXPECT_EQ(out[0], 0u);
    // Rounding down keeps the last read inside the picture: column 799 takes 799 * 640 / 800 =
    // 639.
    for (int x = 0; x < 800; ++x) ASSERT_EQ(out[800 + x], static_cast<uint32_t>(x * 640 / 800));
    EXPECT_EQ(out[1600 + 799], 0u);
}

} // namespace
#endif
