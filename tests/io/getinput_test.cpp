/*
 * Drives getinput with keys queued in the virtual keyboard and checks both the returned string and
 * the pixels left behind. The fixture sets up the machine, the 800 x 600 mode, a blank page and
 * the readable font, so typed letters can be read back from the screen. Keys are fed before edit
 * is called, because getinput keeps reading until Enter or Esc; the blink test schedules its Enter
 * instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "io/screenfont.h"
#include "io/text.h"
#include "kit/kit.h"
#include "pc/machine.h"

namespace {

// Set-1 make codes.
constexpr uint8_t esc = 0x01, backspace = 0x0E, enter = 0x1C;
constexpr uint8_t key_a = 0x1E, key_b = 0x30, key_c = 0x2E, key_d = 0x20, key_e = 0x12,
                  key_f = 0x21, key_g = 0x22, key_x = 0x2D;
constexpr uint8_t up[] = {0xE0, 0x48};

// The break code is the make code with bit 7 set, so 0x1E is followed by 0x9E.
void press(uint8_t code) {
    pc::feed_keyboard(code);
    pc::feed_keyboard(static_cast<uint8_t>(code | 0x80));
}

void pressall(std::initializer_list<uint8_t> codes) {
    for (uint8_t c : codes) press(c);
}

class GetInput : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::reset();
        pc::set_pacing(pc::Pacing::FreeRunning);
        res800();
        fillpage(0);
        screenfont::install();
    }

    std::string edit(const char *start, int maxlength) {
        char text[256];
        std::snprintf(text, sizeof text, "%s", start);
        getinput(16, 40, 7, 1, "Name: ", text, maxlength);
        return text;
    }
};

TEST_F(GetInput, EnterKeepsTheEditedText) {
    pressall({key_c, enter});
    EXPECT_EQ(edit("ab", 15), "abc");
    // Shown after the prompt, opaque in the field.
    EXPECT_EQ(screenfont::read(16, 40, 9, 7), "Name: abc");
    // Cell 9 follows the nine characters of "Name: abc", so this pixel shows the field's colour 1
    // and no ink.
    EXPECT_EQ(getpoint(16 + 9 * 8 + 1, 40), 1);
}

TEST_F(GetInput, EscEmptiesTheText) {
    pressall({key_a, esc});
    EXPECT_EQ(edit("hello", 15), "");
}

TEST_F(GetInput, BackspaceStopsAtTheFirstCell) {
    pressall({backspace, backspace, key_x, enter});
    EXPECT_EQ(edit("", 15), "x");
    pressall({backspace, backspace, enter});
    EXPECT_EQ(edit("", 15), "");
    pressall({backspace, key_x, enter});
    EXPECT_EQ(edit("abc", 15), "abx");
}

TEST_F(GetInput, AFullFieldKeepsTheFirstCharacters) {
    pressall({key_a, key_b, key_c, key_d, key_e, key_f, key_g, enter});
    EXPECT_EQ(edit("", 5), "abcde");
    // The cursor stays on the cell after the field, over the last letter typed.
    EXPECT_EQ(screenfont::read(16, 40, 13, 7), std::string("Name: abcde\0\0", 13));
    // A starting text longer than the field is cut as well, and the x finds no room.
    pressall({key_x, enter});
    EXPECT_EQ(edit("abcdefgh", 5), "abcde");
}

TEST_F(GetInput, ExtendedKeysTypeNothing) {
    for (uint8_t b : up) pc::feed_keyboard(b);
    pc::feed_keyboard(0xE0);
    pc::feed_keyboard(0xC8);
    press(enter);
    EXPECT_EQ(edit("ab", 15), "ab");
}

// The cursor is lit for turns 21..39 of every 40 (10 ms each) and dark
// otherwise; Enter ends the edit with the cursor as last drawn.
TEST_F(GetInput, CursorBlinksInVirtualTime) {
    struct Case {
        int ms;
        int colour;
    } cases[] = {{100, 1}, {300, 7}, {500, 1}, {700, 7}};
    // The times fall mid-phase: 100 ms is turn 10 (dark), 300 is turn 30 (lit), 500 and 700 are
    // the same places one cycle later. A drift of a turn or two changes no colour.
    for (const Case &c : cases) {
        fillpage(0);
        pc::schedule(pc::now() + static_cast<uint64_t>(c.ms) * pc::pit_hz / 1000,
                     [] { press(enter); });
        uint64_t start = pc::now();
        EXPECT_EQ(edit("ab", 15), "ab");
        double took = static_cast<double>(pc::now() - start) * 1000 / pc::pit_hz;
        EXPECT_NEAR(took, c.ms, 20);
        // Cell 8 comes right after "Name: ab" and holds the cursor.
        EXPECT_EQ(getpoint(16 + 8 * 8 + 2, 42), c.colour) << c.ms;
    }
}

} // namespace
