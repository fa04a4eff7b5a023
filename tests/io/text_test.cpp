#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "io/screenfont.h"
#include "io/text.h"
#include "kit/kit.h"
#include "pc/machine.h"

namespace {

class Text : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::reset();
        res800();
        fillpage(0);
        screenfont::install();
    }
};

// One drawn character cell of h + 2 rows as text: '#' where `colour` is.
std::vector<std::string> cell(int x, int y, int w, int rows, int colour) {
    std::vector<std::string> picture;
    for (int r = 0; r < rows; r++) {
        std::string line;
        for (int c = 0; c < w; c++) line += getpoint(x + c, y + r) == colour ? '#' : '.';
        picture.push_back(line);
    }
    return picture;
}

TEST_F(Text, GlyphStandsTwoRowsDownUnderTheTailOfThePreviousOne) {
    std::memset(&font, 0, sizeof font);
    font.width = 4;
    font.height = 3;
    uint8_t *a = font.data + 16 * 'A';
    a[14] = 0x90; // the last two bytes of glyph 'A'
    a[15] = 0x60;
    uint8_t *b = font.data + 16 * 'B';
    b[0] = 0xF0;
    b[1] = 0x80;
    b[2] = 0x3F; // bits beyond the width are not drawn
    fontset(&font);

    drwchar(1, 7, 10, 20, 'B');
    EXPECT_EQ(cell(10, 19, 5, 7, 7), (std::vector<std::string>{".....", "#..#.", ".##..", "####.",
                                                               "#....", "..##.", "....."}));
}

TEST_F(Text, CharacterZeroShowsTheSizeBytes) {
    // Width 8 = 00001000, height 4 = 00000100.
    drwchar(1, 9, 0, 0, '\0');
    EXPECT_EQ(cell(0, 0, 8, 6, 9), (std::vector<std::string>{"....#...", ".....#..", "........",
                                                             "........", "........", "........"}));
}

TEST_F(Text, DrawsInkOnlyOverWhatIsThere) {
    fillpage(5);
    drwchar(1, 7, 0, 0, '\x81'); // ink in the outer columns only
    EXPECT_EQ(getpoint(0, 2), 7);
    EXPECT_EQ(getpoint(7, 2), 7);
    EXPECT_EQ(getpoint(3, 2), 5);
    EXPECT_EQ(getpoint(0, 0), 5); // the empty tail of glyph 0x80
}

TEST_F(Text, PrintFormatsAndWalksThePen) {
    const int w = screenfont::width, h = screenfont::height;
    print(1, 3, 100, 50, "%s=%d", "ab", 42);
    EXPECT_EQ(screenfont::read(100, 52, 5, 3), "ab=42");

    // A newline starts the next line one cell to the right.
    print(1, 4, 100, 100, "A\nB");
    EXPECT_EQ(screenfont::read(100, 102, 1, 4), "A");
    EXPECT_EQ(screenfont::read(100 + w, 102 + h, 1, 4), "B");

    // A tab moves six cells on without drawing.
    print(1, 6, 100, 200, "x\ty");
    EXPECT_EQ(screenfont::read(100, 202, 1, 6), "x");
    EXPECT_EQ(screenfont::read(100 + 7 * w, 202, 1, 6), "y");
    EXPECT_EQ(screenfont::read(100 + w, 202, 6, 6), std::string(6, '\0'));
}

TEST_F(Text, HighCharactersUseTheirOwnGlyphs) {
    print(1, 3, 10, 10, "\xC8\x80\xFF");
    EXPECT_EQ(screenfont::read(10, 12, 3, 3), "\xC8\x80\xFF");
}

TEST_F(Text, OverlongTextIsCutToTheBuffer) {
    // With a zero-height font every newline puts the pen back at (w, 0),
    // so a letter after n newlines lands there when it fits in the
    // buffer's 1023 characters. Its top rows show the tail of glyph 'Y'.
    font.height = 0;
    font.data[16 * 'Y' + 14] = 0xA5;
    fontset(&font);
    for (int newlines : {1022, 1023}) {
        fillpage(0);
        std::string text = std::string(newlines, '\n') + "Z";
        print(1, 3, 0, 10, "%s", text.c_str());
        EXPECT_EQ(screenfont::read(8, 10, 1, 3), newlines == 1022 ? "\xA5" : std::string(1, '\0'))
            << newlines;
    }
}

TEST_F(Text, Sizes) {
    const int w = screenfont::width, h = screenfont::height;
    struct Case {
        const char *text;
        int width, height;
    } cases[] = {
        {"", 0, h},
        {"A", w, h},
        {"A\nB\nC", 5 * w, 3 * h},
        {"\n", w, 2 * h},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(textwidth(c.text), c.width) << c.text;
        EXPECT_EQ(textheight(c.text), c.height) << c.text;
    }
}

TEST(Setcol, StoresTheComponents) {
    RGB entry{};
    setcol(&entry, 63, 0, 17);
    EXPECT_EQ(entry.r, 63);
    EXPECT_EQ(entry.g, 0);
    EXPECT_EQ(entry.b, 17);
}

} // namespace
