// The keyboard handler fed through the virtual keyboard controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/kbd.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

void run_for_ms(uint64_t ms) {
    uint64_t end = pc::now() + ms * pc::pit_hz / 1000;
    while (pc::now() < end) pc::idle();
}

// The 20 ms let the handler take the bytes before the caller looks at its queues.
void feed(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) pc::feed_keyboard(b);
    run_for_ms(20);
}

// Asks scankeyhit first because getscancode waits for a key and would hang on an empty queue.
std::vector<int> drain_codes() {
    std::vector<int> codes;
    while (scankeyhit()) codes.push_back(getscancode());
    return codes;
}

std::string drain_chars() {
    std::string chars;
    while (keyhit()) chars += getkey();
    return chars;
}

bool no_key_held() {
    for (uint8_t held : key_table)
        if (held) return false;
    return true;
}

class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        pc::reset();
        pc::set_pacing(pc::Pacing::FreeRunning);
        // Extended keys keep their assigned codes across a stop and a start, so each test needs
        // this reset as well as startkeyboard.
        resetkbd();
        startkeyboard();
    }
    void TearDown() override { stopkeyboard(); }
};

// Codes come from presses alone, and a release adds none. An empty `chars` means the keys must
// leave the character queue untouched.
struct Sequence {
    const char *name;
    std::vector<uint8_t> bytes;
    std::vector<int> codes;
    std::string chars;
};

TEST_F(Keyboard, SequencesGiveCodesAndCharacters) {
    // Keys after an 0xE0 prefix get their own codes from 0x60 up, except the fake shifts 0x2A and
    // 0x36, which give nothing. Keys after 0xE2 belong to the pads and give the make code plus
    // 0x80: 0x34 becomes 0xB4. Ctrl turns a letter into its control character, so c gives 3 and z
    // gives 0x1A.
    const Sequence cases[] = {
        {"Esc", {0x01, 0x81}, {1}, "\x01"},
        {"Enter", {0x1C, 0x9C}, {28}, "\r"},
        {"Backspace", {0x0E, 0x8E}, {14}, "\b"},
        {"Tab gives no character", {0x0F, 0x8F}, {15}, ""},
        {"a", {0x1E, 0x9E}, {30}, "a"},
        {"left Shift + a", {0x2A, 0x1E, 0x9E, 0xAA}, {42, 30}, "A"},
        {"right Shift + 1", {0x36, 0x02, 0x82, 0xB6}, {54, 2}, "!"},
        {"Shift + keypad 7", {0x2A, 0x47, 0xC7, 0xAA}, {42, 71}, "7"},
        {"left Ctrl + a", {0x1D, 0x1E, 0x9E, 0x9D}, {29, 30}, "\x01"},
        {"right Ctrl + c", {0xE0, 0x1D, 0x2E, 0xAE, 0xE0, 0x9D}, {0x61, 46}, "\x03"},
        {"Ctrl leaves digits alone", {0x1D, 0x02, 0x82, 0x9D}, {29, 2}, "1"},
        {"Shift + Ctrl + z", {0x2A, 0x1D, 0x2C, 0xAC, 0x9D, 0xAA}, {42, 29, 44}, "\x1A"},
        {"arrow up inside fake shifts",
         {0xE0, 0x2A, 0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0xAA},
         {0x62},
         ""},
        {"right Shift held over arrow left",
         {0x36, 0xE0, 0xB6, 0xE0, 0x4B, 0xE0, 0xCB, 0xE0, 0x36, 0xB6},
         {54, 0x63},
         ""},
        {"keypad Enter and keypad /",
         {0xE0, 0x1C, 0xE0, 0x9C, 0xE0, 0x35, 0xE0, 0xB5},
         {0x6E, 0x6D},
         ""},
        {"right Alt, Home, Page Down",
         {0xE0, 0x38, 0xE0, 0xB8, 0xE0, 0x47, 0xE0, 0xC7, 0xE0, 0x51, 0xE0, 0xD1},
         {0x60, 0x67, 0x6B},
         ""},
        {"space and F12", {0x39, 0xB9, 0x58, 0xD8}, {57, 88}, " "},
        {"pad 1 left, pad 2 A, pad 4 RB",
         {0xE2, 0x20, 0xE2, 0xA0, 0xE2, 0x34, 0xE2, 0xB4, 0xE2, 0x59, 0xE2, 0xD9},
         {0xA0, 0xB4, 0xD9},
         ""},
        {"a pad key between prefixes of the keyboard's",
         {0xE0, 0x48, 0xE2, 0x21, 0x1E, 0xE0, 0xC8, 0xE2, 0xA1, 0x9E},
         {0x62, 0xA1, 30},
         "a"},
    };
    for (const Sequence &c : cases) {
        SCOPED_TRACE(c.name);
        for (uint8_t b : c.bytes) pc::feed_keyboard(b);
        run_for_ms(50);
        EXPECT_EQ(drain_codes(), c.codes);
        EXPECT_EQ(drain_chars(), c.chars);
        // The cases share one fixture, so a key left held, such as a Shift, would alter the
        // characters of the next case.
        EXPECT_TRUE(no_key_held());
        EXPECT_EQ(aproposkeys, 0);
    }
}

TEST_F(Keyboard, KeyTableFollowsPressAndRelease) {
    feed({0xE0, 0x1D, 0x1E});
    EXPECT_EQ(key_table[0x61], 1);
    EXPECT_EQ(key_table[30], 1);
    // Right Ctrl has its own entry at 0x61 and must not show up as left Ctrl, though both send
    // 0x1D.
    EXPECT_EQ(key_table[29], 0);
    feed({0xE0, 0x9D});
    EXPECT_EQ(key_table[0x61], 0);
    EXPECT_EQ(key_table[30], 1);
    feed({0x9E});
    EXPECT_TRUE(no_key_held());
}

TEST(KeyNames, PadKeysAreNamedForTheScreens) {
    const std::pair<int, const char *> cases[] = {
        {0x1E, "a"},          {0x63, "Arrow left"}, {120, "???"},       {0xA0, "Pad 1 Left"},
        {0xA3, "Pad 1 Down"}, {0xB4, "Pad 2 A"},    {0xC8, "Pad 3 LB"}, {0xD9, "Pad 4 RB"},
        {157, nullptr},       {0x9F, nullptr},      {0xAA, nullptr},    {0xDA, nullptr},
        {0xE0, nullptr},      {-1, nullptr},        {0x100, nullptr},
    };
    for (const auto &[code, name] : cases) {
        if (name)
            EXPECT_STREQ(keyname(code), name) << code;
        else
            EXPECT_EQ(keyname(code), nullptr) << code;
    }
}

TEST_F(Keyboard, HeldKeyRepeatsIntoTheCodeQueue) {
    pc::feed_keyboard(0x1E);
    run_for_ms(1500);
    feed({0x9E});
    std::vector<int> codes = drain_codes();
    // The number of repeats depends on the keyboard's delay and rate, so the test asks for a few
    // at least and then for as many characters as codes.
    EXPECT_GE(codes.size(), 3u);
    for (int code : codes) EXPECT_EQ(code, 30);
    EXPECT_EQ(drain_chars(), std::string(codes.size(), 'a'));
    EXPECT_EQ(key_table[30], 0);
}

TEST_F(Keyboard, QueuesHold127AndDropTheRest) {
    const uint8_t letters[] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19};
    std::vector<int> expected;
    std::string expected_chars;
    // Each key is released before the next, so no repeats get into the queues. The last one, i =
    // 127, finds them full and is left out of the expected lists.
    for (int i = 0; i < 128; i++) {
        uint8_t make = letters[i % 10];
        feed({make, static_cast<uint8_t>(make | 0x80)});
        if (i < 127) {
            expected.push_back(make);
            expected_chars += "qwertyuiop"[i % 10];
        }
    }
    EXPECT_EQ(drain_codes(), expected);
    EXPECT_EQ(drain_chars(), expected_chars);

    // Room again once read.
    feed({0x1E, 0x9E});
    EXPECT_EQ(drain_codes(), std::vector<int>{30});
}

TEST_F(Keyboard, UnlistedExtendedKeysKeepTheirFirstCodes) {
    // Extended keys without a code of their own are numbered from 0x6F in order of first use: 0x5C
    // gets 0x6F, 0x5B gets 0x70, and the second 0x5C gets 0x6F again. That last press has no
    // release, so its key stays held.
    feed({0xE0, 0x5C, 0xE0, 0xDC, 0xE0, 0x5B, 0xE0, 0xDB, 0xE0, 0x5C});
    EXPECT_EQ(drain_codes(), (std::vector<int>{0x6F, 0x70, 0x6F}));
    EXPECT_EQ(key_table[0x6F], 1);
    EXPECT_EQ(aproposkeys, 2);
    EXPECT_EQ(aproposscanlist[0], 0x5C);
    EXPECT_EQ(aproposscanlist[1], 0x5B);

    // The list outlives a stop and a new start.
    stopkeyboard();
    startkeyboard();
    // 0x5B still gives 0x70, and the release of 0x5C still finds entry 0x6F.
    feed({0xE0, 0xDC, 0xE0, 0x5B});
    EXPECT_EQ(drain_codes(), std::vector<int>{0x70});
    EXPECT_EQ(key_table[0x6F], 0);
}

TEST_F(Keyboard, ExtendedCodesStopAt0x7F) {
    const uint8_t unlisted[] = {0x10, 0x19, 0x20, 0x22, 0x24, 0x2E, 0x30, 0x32, 0x5B,
                                0x5C, 0x5D, 0x5E, 0x5F, 0x63, 0x65, 0x66, 0x67, 0x68};
    std::vector<int> expected;
    for (size_t i = 0; i < std::size(unlisted); i++) {
        feed({0xE0, unlisted[i], 0xE0, static_cast<uint8_t>(unlisted[i] | 0x80)});
        // Codes 0x6F to 0x7F make 17 places, so the 17th key gets 0x6F + 16 = 0x7F and the 18th
        // gets nothing.
        if (i < 17) expected.push_back(0x6F + static_cast<int>(i));
    }
    EXPECT_EQ(drain_codes(), expected);
    EXPECT_EQ(drain_chars(), ""); // 0x7F lies past the character tables
    EXPECT_EQ(aproposkeys, 17);
    EXPECT_TRUE(no_key_held());
    // The 18th key is ignored; a plain key after it is read normally.
    feed({0x1E, 0x9E});
    EXPECT_EQ(drain_codes(), std::vector<int>{30});
}

TEST_F(Keyboard, GetscancodeWaitsForAKey) {
    // The key arrives 100 ms later in virtual time, so getscancode has to let the clock run while
    // it waits.
    pc::schedule(pc::now() + pc::pit_hz / 10, [] { pc::feed_keyboard(0x2C); });
    uint64_t start = pc::now();
    EXPECT_EQ(getscancode(), 44);
    EXPECT_GE(pc::now() - start, pc::pit_hz / 10);
    EXPECT_EQ(getkey(), 'z');
}

TEST_F(Keyboard, FlushkeyEmptiesBothQueues) {
    feed({0x1E, 0x9E, 0x1F, 0x9F});
    flushkey();
    EXPECT_EQ(scankeyhit(), 0);
    EXPECT_EQ(keyhit(), 0);
}

TEST_F(Keyboard, StartAndStopSwapTheBiosHandler) {
    // The fixture has already installed the handler, so it must be stopped before the BIOS vector
    // can be read.
    stopkeyboard();
    isr_t bios = getvect(9);
    startkeyboard();
    startkeyboard(); // a second start must not lose the BIOS routine
    EXPECT_EQ(getvect(9), &new_kbd_int);
    feed({0x1E, 0x9E});
    EXPECT_EQ(kbhit(), 0); // the BIOS buffer sees nothing while installed
    EXPECT_EQ(drain_codes(), std::vector<int>{30});

    // From here on keys go to the BIOS buffer and not to the game's queues. TearDown calls
    // stopkeyboard once more, so a second stop has to do no harm.
    stopkeyboard();
    EXPECT_EQ(getvect(9), bios);
    feed({0x1F, 0x9F});
    EXPECT_EQ(scankeyhit(), 0);
    ASSERT_EQ(kbhit(), 1);
    EXPECT_EQ(getch(), 's');
}

// Uses no fixture, since SetUp would start the keyboard. With no vector saved yet, a stop must not
// write one to interrupt 9.
TEST(KeyboardStop, BeforeAnyStartChangesNothing) {
    pc::reset();
    resetkbd();
    isr_t bios = getvect(9);
    stopkeyboard();
    EXPECT_EQ(getvect(9), bios);
}

} // namespace
