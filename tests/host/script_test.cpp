// Key scripts and key names.
#include <gtest/gtest.h>

#include "host/common/keynames.h"
#include "host/common/replay.h"
#include "host/common/script.h"
#include "host/common/tape.h"

namespace {

using common::parse_script;
using Bytes = std::vector<uint8_t>;

// A name matches whatever its case. A plain digit names the key with that digit on it, so "0"
// gives 0x0B, and a raw scan code needs the 0x prefix. A leading e0, with or without 0x, sets the
// extended flag and leaves the code itself alone.
TEST(KeyNames, NamesAndScanCodes) {
    struct Case {
        const char *name;
        uint8_t code;
        bool extended;
    };
    // The flag is all that separates some keys: Enter and KPEnter both have code 0x1C, so a caller
    // that ignores it confuses the two.
    const Case cases[] = {
        {"Esc", 0x01, false},   {"a", 0x1E, false},      {"A", 0x1E, false},
        {"Enter", 0x1C, false}, {"KP7", 0x47, false},    {"kp7", 0x47, false},
        {"F1", 0x3B, false},    {"F12", 0x58, false},    {"Space", 0x39, false},
        {"0", 0x0B, false},     {"/", 0x35, false},      {"Left", 0x4B, true},
        {"RCtrl", 0x1D, true},  {"KPEnter", 0x1C, true}, {"0x1C", 0x1C, false},
        {"0x7f", 0x7F, false},  {"e0 0x48", 0x48, true}, {"0xE0 0x4d", 0x4D, true},
    };
    for (const Case &c : cases) {
        auto key = common::key_by_name(c.name);
        // An ASSERT, since the next lines dereference the result.
        ASSERT_TRUE(key) << c.name;
        EXPECT_EQ(key->code, c.code) << c.name;
        EXPECT_EQ(key->extended, c.extended) << c.name;
    }
    // Codes run from 0x01 to 0x7F, and 0x00 and 0x80 are the nearest values outside. Bit 0x80 has
    // to stay free because it marks a release in the bytes sent. "28" is 0x1C in decimal and is
    // refused for want of the prefix.
    for (const char *bad : {"", "foo", "F13", "0x00", "0x80", "0x1C1", "28", "e0", "e0 foo", "0x"})
        EXPECT_FALSE(common::key_by_name(bad)) << bad;
}

// Events come out in order of time, not of lines: the line for 1000 ms stands first here but
// yields the fifth event. A tap becomes a press and a release 50 ms later, so "600 tap a" gives
// 0x1E at 600 and 0x9E at 650. Indents, a carriage return and a missing last newline do no harm.
TEST(Script, GoodLinesBecomeTimedBytes) {
    common::Script s = parse_script("# a menu walk\n"
                                    "\n"
                                    "1000 tap Enter   # start\n"
                                    "  500 press LShift\r\n"
                                    "600 tap a\n"
                                    "700 release LShift\n"
                                    "2000 press e0 0x48\n"
                                    "2100 release Up");
    ASSERT_EQ(s.error, "");
    std::vector<std::pair<uint64_t, Bytes>> got;
    for (const auto &e : s.events) got.emplace_back(e.ms, e.bytes);
    // A release is the press code with 0x80 added, and an extended key keeps its 0xE0 in front:
    // 0x48 becomes 0xE0, 0xC8.
    std::vector<std::pair<uint64_t, Bytes>> want = {
        {500, {0x2A}},  {600, {0x1E}},  {650, {0x9E}},        {700, {0xAA}},
        {1000, {0x1C}}, {1050, {0x9C}}, {2000, {0xE0, 0x48}}, {2100, {0xE0, 0xC8}},
    };
    EXPECT_EQ(got, want);
}

// Sorting by time has to be stable. Otherwise the release of b could land before its press and
// leave the key held down.
TEST(Script, EqualTimesKeepTheFileOrder) {
    common::Script s = parse_script("10 press b\n10 press a\n10 release b\n");
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.events[0].bytes, Bytes{0x30});
    EXPECT_EQ(s.events[1].bytes, Bytes{0x1E});
    EXPECT_EQ(s.events[2].bytes, Bytes{0xB0});
}

TEST(Script, BadLinesAreReportedWithTheirNumber) {
    struct Case {
        const char *text;
        const char *error;
    };
    // A tap is checked by the time of its release: 999999999949 + 50 is 999999999999, the last
    // time allowed, and one more is refused. A number of 23 digits does not fit 64 bits, so it is
    // a bad time and not one beyond the limit.
    const Case cases[] = {
        {"100 tap Esc\nx tap a\n", "line 2: bad time 'x'"},
        {"-5 tap a\n", "line 1: bad time '-5'"},
        {"10ms tap a\n", "line 1: bad time '10ms'"},
        {"100 hit a\n", "line 1: expected press, release or tap, not 'hit'"},
        {"100 tap\n", "line 1: no key"},
        {"100\n", "line 1: expected press, release or tap, not ''"},
        {"# ok\n100 press Foo\n", "line 2: unknown key 'Foo'"},
        {"100 press 0x9C\n", "line 1: unknown key '0x9C'"},
        // Times the virtual clock cannot hold, and long bad words cut short.
        {"999999999999 press a\n", ""},
        {"999999999949 tap a\n", ""},
        // Found by fuzzing: a tap whose release came after the last time a
        // line may name, so that its replay did not read back.
        {"999999999950 tap a\n", "line 1: tap at '999999999950' released beyond 999999999999 ms"},
        {"1000000000000 tap a\n", "line 1: time '1000000000000' beyond 999999999999 ms"},
        {"15460126010709 press a\n", "line 1: time '15460126010709' beyond 999999999999 ms"},
        {"99999999999999999999999 tap a\n", "line 1: bad time '99999999999999999999999'"},
        {"100 tap kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\n",
         "line 1: unknown key 'kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...'"},
        // Bytes a terminal would obey are shown, not sent.
        {"100 tap \x1b[2J\x07\x7f\xc3\xa9\n", "line 1: unknown key '\\x1b[2J\\x07\\x7f\\xc3\\xa9'"},
        {"1\x1b]0;x\x07 tap a\n", "line 1: bad time '1\\x1b]0;x\\x07'"},
    };
    for (const Case &c : cases) {
        common::Script s = parse_script(c.text);
        EXPECT_EQ(s.error, c.error) << c.text;
        // A script with an error yields no events at all, not even those of the good lines before
        // it: the first case drops its valid "tap Esc".
        EXPECT_EQ(s.events.empty(), !s.error.empty()) << c.text;
    }
}

// A replay's keys are the script's events as press and release lines:
// no line of a script, the shortest of each kind included, grows by more
// than replay_expansion, so that --replay reads what --record writes.
TEST(Script, ItsReplayLinesStayWithinTheExpansion) {
    // Short lines are the hardest case, because the words and times of the output weigh most
    // against few characters of input. A tap weighs double, as it turns into two events.
    for (const char *line : {"0 tap a", "0 tap up", "0 tap pad1a", "0 tap e0 0x48", "0 tap e2 0x24",
                             "0 press up", "0 release up", "9 tap kp/"}) {
        common::Script s = parse_script(line);
        ASSERT_EQ(s.error, "") << line;
        std::string lines;
        for (const auto &e : s.events) lines += common::script_lines(e);
        // The bound scales with the input: "0 tap a" has 7 characters, so its replay may take 7
        // times replay_expansion. The newline that would end the line in a file is not counted in
        // its favour.
        EXPECT_LE(lines.size(), common::replay_expansion * std::string(line).size()) << line;
    }
}

} // namespace
