// DOS services: far heap limit, exit, environment, calendar, console.
#include <cstring>
#include <string>

#include "machine_fixture.h"
#include "pc/vga.h"

namespace {

using Dos = Machine;

TEST_F(Dos, HeapLimitRefusesWhatDoesNotFit) {
    pc::set_heap_limit(10000);
    EXPECT_EQ(farcoreleft(), 10000u);
    void *a = farmalloc(6000);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(farcoreleft(), 4000u);
    EXPECT_EQ(farmalloc(4001), nullptr);
    void *b = farmalloc(4000);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(farcoreleft(), 0u);
    EXPECT_EQ(farmalloc(1), nullptr);
    farfree(a);
    EXPECT_EQ(farcoreleft(), 6000u);
    EXPECT_EQ(farmalloc(0), nullptr);
    farfree(b);
    farfree(nullptr);
    EXPECT_EQ(farcoreleft(), 10000u);
}

TEST_F(Dos, HeapBlocksComeZeroedAndSurviveAReset) {
    auto *p = static_cast<uint8_t *>(farmalloc(100));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], 0);
    pc::reset();
    farfree(p); // from before the reset: not counted against the new heap
    EXPECT_EQ(farcoreleft(), pc::default_heap_limit);
}

// Blocks lie in one memory below 16 MB, each at its own linear address.
TEST_F(Dos, HeapBlocksHaveLinearAddresses) {
    auto *a = static_cast<uint8_t *>(farmalloc(100));
    auto *b = static_cast<uint8_t *>(farmalloc(100));
    uint32_t la = far2linear(a), lb = far2linear(b);
    for (uint32_t l : {la, lb}) {
        EXPECT_GE(l, 0x10000u);
        EXPECT_LT(l, 0x1000000u);
        EXPECT_EQ(l % 16, 0u);
    }
    EXPECT_GE(la > lb ? la - lb : lb - la, 100u);
    EXPECT_EQ(far2linear(a + 57), la + 57);
    int on_stack = 0;
    EXPECT_EQ(far2linear(&on_stack), 0u);
}

// A block freed after a reset gives its space back without touching the
// blocks allocated since.
TEST_F(Dos, StaleBlockFreedAfterResetSparesNewBlocks) {
    void *stale = farmalloc(1000);
    pc::reset();
    auto *fresh = static_cast<uint8_t *>(farmalloc(1000));
    std::memset(fresh, 0x5A, 1000);
    farfree(stale);
    auto *next = static_cast<uint8_t *>(farmalloc(1000));
    std::memset(next, 0xA5, 1000);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(fresh[i], 0x5A);
    EXPECT_EQ(farcoreleft(), pc::default_heap_limit - 2000);
}

// Far more than the default limit fits, and freed space comes back.
TEST_F(Dos, HeapHoldsRaisedLimits) {
    pc::set_heap_limit(UINT32_MAX);
    EXPECT_EQ(farmalloc(0x1000000), nullptr); // more than the memory below 16 MB
    for (int i = 0; i < 3; ++i) {
        void *big = farmalloc(12u << 20);
        ASSERT_NE(big, nullptr);
        void *small = farmalloc(64);
        ASSERT_NE(small, nullptr);
        farfree(big);
        farfree(small);
    }
}

TEST_F(Dos, ExitUnwindsWithItsCode) {
    try {
        dosexit(7);
    } catch (const pc::Exit &e) {
        EXPECT_EQ(e.code, 7);
        return;
    }
    FAIL();
}

TEST_F(Dos, Environment) {
    EXPECT_EQ(dosgetenv("BLASTER"), nullptr);
    pc::set_env("BLASTER", "A220 I5 D1 T4");
    EXPECT_STREQ(dosgetenv("BLASTER"), "A220 I5 D1 T4");
    pc::set_env("BLASTER", nullptr);
    EXPECT_EQ(dosgetenv("BLASTER"), nullptr);
}

TEST_F(Dos, CalendarRunsWithVirtualTime) {
    pc::set_calendar(1000);
    EXPECT_EQ(dostime(), 1000u);
    run_for(pc::pit_hz * 3ull);
    EXPECT_EQ(dostime(), 1003u);
    pc::reset();
    EXPECT_EQ(dostime(), dostime());
    uint32_t start = dostime();
    pc::reset();
    EXPECT_EQ(dostime(), start); // fixed at power-on: runs repeat
}

std::string row_text(int row) {
    std::string s;
    for (int x = 0; x < pc::text_columns; ++x)
        s += static_cast<char>(pc::vga_text()[row * 80 + x] & 0xFF);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST_F(Dos, ConsoleWritesColouredTextAndMirrorsIt) {
    testing::internal::CaptureStdout();
    clrscr();
    textcolor(14);
    textbackground(1);
    cprintf("Hello %d\r\n", 42);
    textcolor(12);
    cprintf("two\nthree");
    gotoxy(1, 10);
    cprintf("ten");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(row_text(0), "Hello 42");
    EXPECT_EQ(pc::vga_text()[0] >> 8, 0x1E);
    EXPECT_EQ(row_text(1), "two");
    EXPECT_EQ(pc::vga_text()[80] >> 8, 0x1C);
    EXPECT_EQ(row_text(2), "   three"); // \n alone keeps the column
    EXPECT_EQ(row_text(9), "ten");
    EXPECT_EQ(out, "Hello 42\ntwo\nthree\nten");
}

TEST_F(Dos, ConsoleScrollsAtTheBottomAndWraps) {
    testing::internal::CaptureStdout();
    clrscr();
    for (int i = 0; i < 30; ++i) cprintf("line %d\r\n", i);
    cprintf("%s", std::string(85, 'x').c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(row_text(0), "line 7");
    EXPECT_EQ(row_text(22), "line 29");
    EXPECT_EQ(row_text(23), std::string(80, 'x'));
    EXPECT_EQ(row_text(24), "xxxxx");
    int x, y;
    pc::vga_cursor(&x, &y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 24);
}

// The text screen is redrawn where it changed: the rows written and the
// cursor's, or all of it once it scrolls.
TEST_F(Dos, ConsoleMarksTheRowsItChanged) {
    testing::internal::CaptureStdout();
    clrscr();
    gotoxy(1, 4);
    int y1, y2;
    pc::vga_take_dirty(&y1, &y2);
    cprintf("ab\r\ncd\r\n");
    ASSERT_TRUE(pc::vga_take_dirty(&y1, &y2));
    EXPECT_EQ(y1, 3);
    EXPECT_EQ(y2, 5); // the cursor's new row
    gotoxy(1, 25);
    pc::vga_take_dirty(&y1, &y2);
    cprintf("end\r\n");
    ASSERT_TRUE(pc::vga_take_dirty(&y1, &y2));
    EXPECT_EQ(y1, 0);
    EXPECT_EQ(y2, 24);
    testing::internal::GetCapturedStdout();
}

} // namespace
