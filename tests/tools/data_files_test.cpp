// The committed data files: they load, have the layout the game cuts
// them by, and use the palette the game builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>

#include "art.h"
#include "fileio.h"
#include "kit/pcx.h"

namespace {

const std::string data_dir = TUMBLOX_DATA_DIR;

pcx::Image load(const std::string &name) {
    std::vector<uint8_t> bytes = fileio::read(data_dir + "/" + name);
    pcx::Image image;
    EXPECT_TRUE(pcx::decode(bytes.data(), bytes.size(), image)) << name;
    return image;
}

struct Sheet {
    pcx::Image image = load("res800.pcx");

    // Pixels of cell n, row by row.
    std::vector<uint8_t> cell(int n) const {
        std::vector<uint8_t> out;
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 19; ++x)
                out.push_back(image.pixels[(n / 20 * 19 + y) * image.width + n % 20 * 19 + x]);
        return out;
    }
    static bool has(const std::vector<uint8_t> &c, uint8_t colour) {
        return std::find(c.begin(), c.end(), colour) != c.end();
    }
    static int colours(const std::vector<uint8_t> &c) {
        return std::set(c.begin(), c.end()).size();
    }
};

// Pictures seen so far, compared whole (equality only: ordering vectors of
// bytes draws a false out-of-bounds warning from g++ -O3).
struct Seen {
    std::vector<std::vector<uint8_t>> pictures;
    // True the first time a picture is offered.
    bool fresh(const std::vector<uint8_t> &p) {
        if (std::find(pictures.begin(), pictures.end(), p) != pictures.end()) return false;
        pictures.push_back(p);
        return true;
    }
};

TEST(SpriteSheet, HoldsElevenRowsOfTwentyCellsInTheGamePalette) {
    Sheet s;
    EXPECT_EQ(s.image.width, 380);
    EXPECT_EQ(s.image.height, 209);
    EXPECT_EQ(s.image.palette, art::game_palette());
    // Black is always colour 0; 232..254 are spare blacks that no picture uses.
    for (uint8_t p : s.image.pixels) ASSERT_TRUE(p < 232 || p == art::clear) << int(p);
}

TEST(SpriteSheet, BlockCellsHaveTheirLooks) {
    Sheet s;
    for (uint8_t p : s.cell(0)) ASSERT_EQ(p, 0);
    for (int a = 1; a <= 16; ++a) {
        EXPECT_GE(Sheet::colours(s.cell(a)), 3) << "cell " << a << " has no bevel";
        for (int b = 1; b < a; ++b) EXPECT_NE(s.cell(a), s.cell(b)) << a << " " << b;
    }
    // Only the frozen and the see-through looks let the tile behind show.
    for (int n = 0; n < 220; ++n) {
        bool see_through = n >= 8 && n <= 15;
        EXPECT_EQ(Sheet::has(s.cell(n), art::clear), see_through) << "cell " << n;
    }
    // The frozen looks keep their colours apart too.
    for (int a = 8; a <= 14; ++a)
        for (int b = 8; b < a; ++b) EXPECT_NE(s.cell(a), s.cell(b));
    // The see-through look is an outline: all of its inside is clear.
    std::vector<uint8_t> glass = s.cell(15);
    int clear_inside = 0;
    for (int y = 3; y < 16; ++y)
        for (int x = 3; x < 16; ++x) clear_inside += glass[y * 19 + x] == art::clear;
    EXPECT_GT(clear_inside, 13 * 13 - 10);
}

TEST(SpriteSheet, SpecialsArrowsAndSweepsAreDistinctPictures) {
    Sheet s;
    Seen seen;
    for (int n = 40; n <= 61; ++n) {
        EXPECT_GE(Sheet::colours(s.cell(n)), 4) << "special cell " << n;
        EXPECT_TRUE(seen.fresh(s.cell(n))) << "special cell " << n << " repeats";
    }
    for (int n = 200; n <= 211; ++n) {
        EXPECT_GE(Sheet::colours(s.cell(n)), 3) << "cell " << n;
        EXPECT_TRUE(seen.fresh(s.cell(n))) << "cell " << n << " repeats";
    }
    // The arrow brightens frame by frame: more lit pixels, never fewer.
    auto lit = [](const std::vector<uint8_t> &c) {
        return std::count_if(c.begin(), c.end(), [](uint8_t p) { return p != 0; });
    };
    for (int n = 203; n <= 211; ++n) EXPECT_GE(lit(s.cell(n)), lit(s.cell(n - 1))) << n;
}

TEST(SpriteSheet, BackgroundSetsAreQuietAndDistinct) {
    Sheet s;
    std::array<uint8_t, 768> pal = art::game_palette();
    Seen seen;
    for (int i = 0; i < 18; ++i) {
        std::vector<uint8_t> set;
        double light = 0;
        for (int col = 0; col < 2; ++col)
            for (int row = 0; row < 2; ++row) {
                std::vector<uint8_t> tile =
                    s.cell(80 + 2 * (i % 10) + 40 * (i / 10) + col + 20 * row);
                for (uint8_t p : tile) light += pal[3 * p] + pal[3 * p + 1] + pal[3 * p + 2];
                set.insert(set.end(), tile.begin(), tile.end());
            }
        light /= 3.0 * set.size();
        EXPECT_LT(light, 64) << "background " << i << " is too bright for blocks to stand out";
        EXPECT_TRUE(seen.fresh(set)) << "background " << i << " repeats";
    }
}

TEST(TitlePicture, KeepsTheMenuAreaBlackAndHasNoKeyYet) {
    pcx::Image t = load("title.pcx");
    ASSERT_EQ(t.width, 800);
    ASSERT_EQ(t.height, 600);
    EXPECT_EQ(t.palette, art::game_palette());
    EXPECT_EQ(t.pixels[0], 0);
    EXPECT_EQ(t.pixels[800], 0);
    for (int y = 150; y < 600; ++y)
        for (int x = 0; x <= 520; ++x) ASSERT_EQ(t.pixels[y * 800 + x], 0) << x << "," << y;
    // The logo band and the artwork are not empty.
    std::set<uint8_t> band(t.pixels.begin(), t.pixels.begin() + 150 * 800);
    EXPECT_GT(band.size(), 20u);
}

TEST(TitlePicture, LanternEyesSitWhereTheMenuPaintsThem) {
    pcx::Image t = load("title.pcx");
    std::array<uint8_t, 768> pal = art::game_palette();
    const int eyes[2][2] = {{641, 487}, {680, 480}};
    for (auto &e : eyes) {
        // A carved eye glows yellow inside the circle the menu paints...
        int glowing = 0;
        for (int y = -13; y <= 13; ++y)
            for (int x = -13; x <= 13; ++x) {
                if (x * x + y * y > 13 * 13) continue;
                uint8_t p = t.pixels[(e[1] + y) * 800 + e[0] + x];
                EXPECT_NE(p, 0) << "eye circle leaves the lantern";
                glowing += pal[3 * p] > 200 && pal[3 * p + 1] > 150;
            }
        EXPECT_GT(glowing, 60);
        // ...and none of it shows beside that circle.
        for (int y = -20; y <= 20; ++y)
            for (int x = -20; x <= 20; ++x) {
                if (x * x + y * y <= 14 * 14 || std::abs(y) > 10) continue;
                uint8_t p = t.pixels[(e[1] + y) * 800 + e[0] + x];
                EXPECT_FALSE(pal[3 * p] == 255 && pal[3 * p + 1] == 255) << x << "," << y;
            }
    }
}

TEST(FontFile, IsAnEightBySixteenBlockInCodePageOrder) {
    std::vector<uint8_t> f = fileio::read(data_dir + "/tumblox.fon");
    ASSERT_EQ(f.size(), 4098u);
    EXPECT_EQ(f[0], 8);
    EXPECT_EQ(f[1], 16);
    auto glyph = [&f](int n) {
        return std::vector<uint8_t>(f.begin() + 2 + 16 * n, f.begin() + 18 + 16 * n);
    };
    auto ink = [](const std::vector<uint8_t> &g) {
        int n = 0;
        for (uint8_t row : g) n += __builtin_popcount(row);
        return n;
    };
    EXPECT_EQ(ink(glyph(' ')), 0);
    for (int c : {int('A'), int('a'), int('0'), 0x01, 0x10, 0x80, 0xB0, 0xE1})
        EXPECT_GT(ink(glyph(c)), 8) << c;
    EXPECT_NE(glyph('A'), glyph('B'));
    // Text draws the last two rows of the glyph before each character
    // above it: they must be blank for every character a name can hold.
    for (int c = ' '; c <= '~'; ++c) EXPECT_EQ(glyph(c)[14] | glyph(c)[15], 0) << char(c);
    EXPECT_EQ(ink(glyph(0xDB)), 8 * 16); // the full block
    // The half blocks: lower half exactly, upper half only at the top.
    EXPECT_EQ(glyph(0xDC), std::vector<uint8_t>({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0xFF}));
    std::vector<uint8_t> upper = glyph(0xDF);
    EXPECT_EQ(upper[0], 0xFF);
    EXPECT_TRUE(std::all_of(upper.begin() + 8, upper.end(), [](uint8_t r) { return r == 0; }));
}

} // namespace
