// The keyboard controller, its typematic repeat (both modes) and the BIOS
// keyboard buffer behind kbhit/getch.
#include <string>
#include <vector>

#include "machine_fixture.h"

namespace {

// Only queues the bytes: they reach the controller as virtual time passes, so a caller must run
// the clock before it looks for them.
void feed(std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) pc::feed_keyboard(b);
}

// Every key getch returns until nothing waits.
std::vector<int> drain() {
    // getch waits when the buffer is empty, so kbhit guards each call. A key without a character
    // gives two entries, 0 and then its scan code: arrow up drains as {0, 0x48}.
    std::vector<int> keys;
    while (kbhit()) keys.push_back(getch());
    return keys;
}

// File scope because setvect takes a plain function, which cannot capture a fixture. The contents
// outlive a test, so each test that reads them clears them first.
std::vector<uint8_t> raw;
std::vector<uint64_t> raw_times; // when each byte arrived
void raw_handler() {
    // The time is taken before the port accesses below, which cost ticks of their own. Both
    // vectors grow together, so raw_times[i] belongs to raw[i].
    raw_times.push_back(pc::now());
    // Reading port 0x60 empties the controller's buffer; until then the next byte is held back.
    raw.push_back(inportb(0x60));
    outportb(0x61, inportb(0x61) | 0x80); // an old-style acknowledge: harmless
    outportb(0x61, inportb(0x61) & 0x7F);
    outportb(0x20, 0x20);
}

using Keyboard = Machine;

TEST_F(Keyboard, BiosBufferTranslatesKeys) {
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        std::vector<int> keys;
    };
    const std::vector<Case> cases = {
        {"a", {0x1E, 0x9E}, {'a'}},
        {"Shift+a", {0x2A, 0x1E, 0x9E, 0xAA}, {'A'}},
        {"right Shift+1", {0x36, 0x02, 0x82, 0xB6}, {'!'}},
        {"Ctrl+c", {0x1D, 0x2E, 0xAE, 0x9D}, {3}},
        {"right Ctrl+a", {0xE0, 0x1D, 0x1E, 0x9E, 0xE0, 0x9D}, {1}},
        {"Esc Enter Backspace Tab",
         {0x01, 0x81, 0x1C, 0x9C, 0x0E, 0x8E, 0x0F, 0x8F},
         {27, 13, 8, 9}},
        {"arrow up", {0xE0, 0x48, 0xE0, 0xC8}, {0, 0x48}},
        {"arrow with fake shifts",
         {0xE0, 0x2A, 0xE0, 0x4B, 0xE0, 0xCB, 0xE0, 0xAA, 0x1E},
         {0, 0x4B, 'a'}},
        {"F1, Shift+F1", {0x3B, 0xBB, 0x2A, 0x3B, 0xBB, 0xAA}, {0, 0x3B, 0, 0x54}},
        {"keypad 7 with Num Lock on, then off",
         {0x47, 0xC7, 0x45, 0xC5, 0x47, 0xC7},
         {'7', 0, 0x47}},
        {"keypad Enter and /", {0xE0, 0x1C, 0xE0, 0x9C, 0xE0, 0x35, 0xE0, 0xB5}, {13, '/'}},
        {"Caps Lock", {0x3A, 0xBA, 0x1E, 0x9E, 0x2A, 0x1E, 0x9E, 0xAA}, {'A', 'a'}},
        {"Alt+x", {0x38, 0x2D, 0xAD, 0xB8}, {0, 0x2D}},
        {"pad keys are none of the BIOS's", {0xE2, 0x20, 0x1E, 0x9E, 0xE2, 0xA0}, {'a'}},
    };
    for (const Case &c : cases) {
        // A reset per case keeps shift and lock states from leaking into the next one; the keypad
        // case relies on Num Lock being on at the start.
        pc::reset();
        for (uint8_t b : c.bytes) pc::feed_keyboard(b);
        // 100 ms is ample for the longest case, nine bytes at about 1 ms each, yet short of the
        // 500 ms repeat delay, so the 'a' left held in the fake shift case is read once.
        run_for(pc::pit_hz / 10);
        EXPECT_EQ(drain(), c.keys) << c.what;
    }
}

TEST_F(Keyboard, GetchWaitsForAKey) {
    // The key comes from an event one virtual second ahead, so getch has to let time run while it
    // waits or it would never return.
    pc::schedule(pc::now() + pc::pit_hz, [] { pc::feed_keyboard(0x10); });
    EXPECT_EQ(getch(), 'q');
    EXPECT_GE(pc::now(), pc::pit_hz);
}

TEST_F(Keyboard, BufferHoldsFifteenKeys) {
    // 40 bytes need about 40 ms of the 100 ms below, so all 20 keys arrive while nobody reads. The
    // five beyond the buffer's room are dropped.
    for (int i = 0; i < 20; ++i) feed({0x1E, 0x9E});
    run_for(pc::pit_hz / 10);
    EXPECT_EQ(drain().size(), 15u);
}

TEST_F(Keyboard, ProgramHandlerSeesEveryByteWithOneIrqEach) {
    raw.clear();
    setvect(9, raw_handler);
    feed({0xE0, 0x48, 0xE0, 0xC8, 0x1E});
    // Bit 0 of port 0x64 tells that a byte waits at port 0x60.
    EXPECT_EQ(inportb(0x64) & 0x01, 0); // nothing yet: about 1 ms a byte
    run_for(pc::pit_hz / 100);
    EXPECT_EQ(raw, (std::vector<uint8_t>{0xE0, 0x48, 0xE0, 0xC8, 0x1E}));
    EXPECT_EQ(drain(), std::vector<int>{}); // the BIOS routine was bypassed
}

TEST_F(Keyboard, UnreadByteHoldsTheRest) {
    outportb(0x21, inportb(0x21) | 0x02); // keyboard line masked
    feed({0x1E, 0x9E});
    run_for(pc::pit_hz / 10);
    EXPECT_EQ(inportb(0x64) & 0x01, 1);
    EXPECT_EQ(inportb(0x60), 0x1E);
    EXPECT_EQ(inportb(0x64) & 0x01, 0);
    run_for(pc::pit_hz / 100);
    EXPECT_EQ(inportb(0x60), 0x9E);
}

TEST_F(Keyboard, HeldKeyRepeatsAfterDelayAtTypematicRate) {
    struct Case {
        const char *what;
        std::vector<uint8_t> press;
        uint64_t held_ms;
        size_t makes;
    };
    // Repeats at 500 ms, then every 91.7 ms.
    const std::vector<Case> cases = {
        {"short tap", {0x1E}, 400, 1},
        {"one second", {0x1E}, 1000, 1 + 6},
        {"extended key", {0xE0, 0x48}, 1000, 1 + 6},
        {"pad key", {0xE2, 0x24}, 1000, 1 + 6},
    };
    for (const Case &c : cases) {
        pc::reset();
        raw.clear();
        setvect(9, raw_handler);
        for (uint8_t b : c.press) pc::feed_keyboard(b);
        run_for(pc::pit_hz * c.held_ms / 1000);
        // A two-byte key repeats its prefix on release: 0xE0 0x48 is let go by 0xE0 0xC8.
        if (c.press.size() == 2) pc::feed_keyboard(c.press[0]);
        pc::feed_keyboard(c.press.back() | 0x80);
        // A whole second after the release would show any repeat that failed to stop.
        run_for(pc::pit_hz);
        // Counts the press itself and its repeats. Held for 1000 ms, a key repeats at about 500,
        // 592, 683, 775, 867 and 958 ms, and the next would fall at 1050, hence 1 + 6.
        size_t makes = 0;
        for (uint8_t b : raw) makes += b == c.press.back();
        EXPECT_EQ(makes, c.makes) << c.what;
        EXPECT_EQ(raw.back(), c.press.back() | 0x80) << c.what;
        if (c.press.size() == 2) {
            // The makes and the one break take two bytes each: 7 makes give 2 * (7 + 1) = 16, so
            // no repeat came without its prefix.
            EXPECT_EQ(raw.size(), 2 * (c.makes + 1)) << c.what;
        }
    }
}

TEST_F(Keyboard, FakeShiftAndPauseNeverRepeat) {
    raw.clear();
    setvect(9, raw_handler);
    feed({0xE0, 0x2A, 0xE0, 0x48}); // an arrow with its fake shift
    // 600 ms leaves room for two repeats of the arrow, at about 500 and 592 ms.
    run_for(pc::pit_hz * 6 / 10);
    feed({0xE0, 0xC8, 0xE0, 0xAA});
    feed({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}); // Pause: make only
    run_for(pc::pit_hz);
    EXPECT_EQ(raw, (std::vector<uint8_t>{0xE0, 0x2A, 0xE0, 0x48, 0xE0, 0x48, 0xE0, 0x48, 0xE0, 0xC8,
                                         0xE0, 0xAA, 0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
}

TEST_F(Keyboard, SecondKeyTakesOverTheRepeat) {
    raw.clear();
    setvect(9, raw_handler);
    feed({0x1E});
    // 200 ms is less than the repeat delay, so 'a' is seen once. 's' then starts a delay of its
    // own and gives 1 + 6 makes in its second.
    run_for(pc::pit_hz / 5);
    feed({0x1F}); // 's' pressed while 'a' is held
    run_for(pc::pit_hz);
    feed({0x9F});
    run_for(pc::pit_hz);
    std::string keys;
    for (uint8_t b : raw) keys += b == 0x1E ? 'a' : b == 0x1F ? 's' : '-';
    EXPECT_EQ(keys, "asssssss-"); // 'a' does not resume after 's' is let go
}

TEST_F(Keyboard, GameModeRepeatsEveryHeldKeyOnItsOwn) {
    pc::set_key_repeat(pc::KeyRepeat::Game);
    raw.clear();
    raw_times.clear();
    setvect(9, raw_handler);
    const uint64_t ms = pc::pit_hz / 1000;
    feed({0x1E}); // 'a' held 0..1500 ms
    run_for(100 * ms);
    feed({0xE0, 0x4D}); // arrow right held 100..1000 ms, overlapping
    run_for(900 * ms);
    feed({0xE0, 0xCD});
    run_for(500 * ms);
    feed({0x9E});
    run_for(pc::pit_hz);

    // Makes of each key, and when they arrived.
    std::vector<uint64_t> a, right;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == 0x1E) a.push_back(raw_times[i]);
        if (raw[i] == 0x4D) {
            // Bytes of the two held keys interleave here, but a repeat of 'a' must not fall
            // between the arrow's prefix and its code.
            ASSERT_EQ(raw[i - 1], 0xE0); // with its prefix, every time
            right.push_back(raw_times[i]);
        }
    }
    // Each repeats after 250 ms, then every 33.3 ms, until its release.
    EXPECT_EQ(a.size(), 1 + 38u);
    // Held for 900 ms, the arrow repeats at 250 ms and 19 times more in the remaining 650. 'a',
    // held for 1500, gets 1 + 37 in the same way.
    EXPECT_EQ(right.size(), 1 + 20u);
    auto check_rate = [&](const std::vector<uint64_t> &t, uint64_t pressed, const char *what) {
        ASSERT_GE(t.size(), 2u);
        // The first repeat is measured from the moment of feeding, so the 250 ms delay gains about
        // 1 ms for the byte's own transfer.
        EXPECT_NEAR(static_cast<double>(t[1] - pressed) / ms, 251, 3) << what;
        for (size_t i = 2; i < t.size(); ++i)
            EXPECT_NEAR(static_cast<double>(t[i] - t[i - 1]) / ms, 33.3, 3) << what << " " << i;
    };
    check_rate(a, 0, "a");
    check_rate(right, 100 * ms, "arrow right");
    EXPECT_LT(right.back(), 1000 * ms);
    EXPECT_GT(a.back(), 1450 * ms); // went on after the arrow was let go
    EXPECT_EQ(raw.back(), 0x9E);
}

TEST_F(Keyboard, GameModeKeepsFakeShiftAndPauseOutOfTheRepeat) {
    pc::set_key_repeat(pc::KeyRepeat::Game);
    raw.clear();
    setvect(9, raw_handler);
    feed({0xE0, 0x2A, 0xE0, 0x48});             // arrow with its fake shift
    feed({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}); // Pause, while the arrow is held
    // 300 ms covers the repeats at about 250 and 283 ms. Both still come, so Pause neither repeats
    // nor ends the arrow's repeat.
    run_for(pc::pit_hz * 3 / 10);
    feed({0xE0, 0xC8, 0xE0, 0xAA});
    run_for(pc::pit_hz);
    EXPECT_EQ(raw, (std::vector<uint8_t>{0xE0, 0x2A, 0xE0, 0x48, 0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5,
                                         0xE0, 0x48, 0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0xAA}));
}

} // namespace
