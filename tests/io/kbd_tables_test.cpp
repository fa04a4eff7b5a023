// The character and key-name tables.
#include <gtest/gtest.h>

#include <cstring>

#include "io/kbd.h"

namespace {

TEST(KeyTables, CharactersFollowTheUsLayout) {
    // `first` is the code of the first character and the rest follow one code at a time: in the
    // row from 30, the quote is the eleventh, so it sits at 40.
    struct Row {
        int first;
        const char *lower;
        const char *upper;
    };
    const Row rows[] = {
        {2, "1234567890-=", "!@#$%^&*()_+"},   {16, "qwertyuiop[]", "QWERTYUIOP{}"},
        {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"}, {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
        {71, "789-456+123", "789-456+123"},
    };
    for (const Row &r : rows) {
        for (size_t i = 0; i < std::strlen(r.lower); i++) {
            SCOPED_TRACE(r.first + static_cast<int>(i));
            EXPECT_EQ(key_lower_array[r.first + i], r.lower[i]);
            EXPECT_EQ(key_upper_array[r.first + i], r.upper[i]);
        }
    }
    // These give the same character with or without Shift: Esc 1, Backspace 8, Enter 13.
    const int same[][2] = {{1, 1}, {14, 8}, {28, 13}, {57, ' '}};
    for (auto [code, c] : same) {
        EXPECT_EQ(key_lower_array[code], c);
        EXPECT_EQ(key_upper_array[code], c);
    }
    // Keys without a character hold 0, which keeps them out of the character queue; Tab at 15 is
    // one. 126 is the highest code checked because 0x7F lies past these tables.
    const int none[] = {0, 15, 29, 42, 54, 55, 56, 58, 70, 82, 83, 84, 97, 110, 126};
    for (int code : none) {
        SCOPED_TRACE(code);
        EXPECT_EQ(key_lower_array[code], 0);
        EXPECT_EQ(key_upper_array[code], 0);
    }
}

TEST(KeyTables, NamesSitAtTheirCodes) {
    const std::pair<int, const char *> names[] = {
        {0, "NULL"},
        {1, "Esc"},
        {14, "Backspace"},
        {15, "TAB"},
        {28, "Enter"},
        {29, "Left Ctrl"},
        {43, "\\"},
        {54, "Right Shift"},
        {57, "Spacebar"},
        {58, "Caps lock"},
        {59, "F1"},
        {68, "F10"},
        {70, "Scroll lock"},
        {71, "KeyPad 7"},
        {83, "KeyPad Delete"},
        {84, "???"},
        {86, "???"},
        {87, "F11"},
        {88, "F12"},
        {89, "???"},
        {95, "???"},
        {96, "Right alt"},
        {97, "Right Ctrl"},
        {99, "Arrow left"},
        {108, "Print Screen"},
        {110, "Keypad enter"},
        {111, "???"},
        {125, "???"},
        {126, "??????"},
        {127, "???"},
        {140, "???"},
        {141, "??????"},
        {142, "???"},
        {156, "???"},
    };
    for (auto [code, name] : names) {
        SCOPED_TRACE(code);
        ASSERT_NE(scancodename[code], nullptr);
        EXPECT_STREQ(scancodename[code], name);
    }
    // The table goes on past its last name with null entries, so code that reads it directly has
    // to check for null.
    EXPECT_EQ(scancodename[157], nullptr);
    EXPECT_EQ(scancodename[158], nullptr);
}

} // namespace
