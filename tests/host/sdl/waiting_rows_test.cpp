// The rows of the box on the screen before a network game.
#ifdef TUMBLOX_HAVE_SDL
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sdl/waiting_screen.h"

namespace {

std::vector<std::string> numbered(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back(std::to_string(i));
    return lines;
}

TEST(SdlWaitingRows, HeadingLinesBlankKeysAndAtMostEightLines) {
    EXPECT_EQ(sdl::waiting_rows("Wait", {}, "Esc leaves"),
              (std::vector<std::string>{"Wait", "", "Esc leaves"}));
    std::vector<std::string> eight{"Wait", "1", "2", "3", "4", "5", "6", "7", "8", "", "Esc"};
    EXPECT_EQ(sdl::waiting_rows("Wait", numbered(8), "Esc"), eight);
    std::vector<std::string> eleven{"Wait", "1", "2",          "3", "4",  "5",
                                    "6",    "7", "and 4 more", "",  "Esc"};
    EXPECT_EQ(sdl::waiting_rows("Wait", numbered(11), "Esc"), eleven);
}

TEST(SdlWaitingRows, TextBecomesTheRomFontsCharactersCutToTheBox) {
    struct Case {
        std::string text, row;
    };
    const Case cases[] = {
        {"Zo\xC3\xAB", "Zo\x89"},                      // ë, two bytes
        {"a \xE2\x80\x94 b", "a \xC4 b"},              // an em dash, three bytes
        {"\xC2\xBD\xC2\xBB", "\xAB\xAF"},              // the last of the table
        {"\xF0\x9F\x99\x82!", "?!"},                   // four bytes, no glyph
        {"x\xFFy\x80z", "x?y?z"},                      // bytes that start nothing
        {"ab\xC3", "ab?"},                             // cut short at the end
        {"\xE2\x80z", "??z"},                          // cut short before a letter
        {"\xC0\xAF", "??"},                            // overlong
        {"tab\there\x7F", "tab?here?"},                // controls
        {std::string(100, 'n'), std::string(88, 'n')}, // cut to the box
        {std::string(87, 'n') + "\xC3\xAB\xC3\xAB", std::string(87, 'n') + "\x89"},
    };
    for (const Case &c : cases) {
        const std::vector<std::string> rows = sdl::waiting_rows(c.text, {c.text}, c.text);
        ASSERT_EQ(rows.size(), 4u);
        EXPECT_EQ(rows[0], c.row) << c.text;
        EXPECT_EQ(rows[1], c.row) << c.text;
        EXPECT_EQ(rows[3], c.row) << c.text;
    }
}

} // namespace
#endif
