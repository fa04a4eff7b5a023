// Game pads as keys: slots, buttons, the stick as d-pad, unplugging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/keynames.h"
#include "host/common/pads.h"
#include "host/common/script.h"

namespace {

using common::PadButton;
using Bytes = common::Pads::Bytes;

// "+24" is a press of pad byte 0x24, "-24" its release.
std::string keys(const Bytes &b) {
    // Codes come in pairs, so the loop steps by two. The `i + 1` bound handles an empty list and
    // never reads past a lone last byte.
    std::string s;
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
        EXPECT_EQ(b[i], common::pad_prefix);
        char one[8];
        // Bit 7 marks a release and the low seven bits name the key, so 0xB4 prints as "-34 ".
        std::snprintf(one, sizeof one, "%c%02X ", b[i + 1] & 0x80 ? '-' : '+', b[i + 1] & 0x7F);
        s += one;
    }
    return s;
}

TEST(Pads, EachPadItsOwnKeys) {
    common::Pads pads;
    Bytes out;
    // Slots go by order of plugging, not by id: 101 gets the first, with keys from 0x20, and 7 the
    // second, with keys from 0x30. A is offset 4 and RB offset 9, hence 34 and 39.
    ASSERT_TRUE(pads.plug(101));
    ASSERT_TRUE(pads.plug(7));
    pads.button(101, PadButton::Left, true, out);
    pads.button(7, PadButton::A, true, out);
    pads.button(7, PadButton::RB, true, out);
    pads.button(101, PadButton::Left, false, out);
    pads.button(55, PadButton::A, true, out); // not plugged in: nothing
    EXPECT_EQ(keys(out), "+20 +34 +39 -20 ");
}

TEST(Pads, StickPastTheDeadZoneIsTheDPad) {
    common::Pads pads;
    pads.plug(1);
    struct Step {
        bool dpad; // else the stick
        bool vertical;
        int value; // stick position, or 1/0 for the d-pad's Left or Up
        const char *sent;
    };
    // The steps share one pad and build on each other, so their order matters: a row's expected
    // keys depend on what the rows before it left held.
    const Step steps[] = {
        {false, false, -common::Pads::dead_zone, ""}, // at the edge: not yet
        {false, false, -common::Pads::dead_zone - 1, "+20 "},
        {false, false, -32768, ""},
        {true, false, 1, ""}, // the d-pad's Left on top: still one key held
        {false, false, 0, ""},
        {true, false, 0, "-20 "},
        {false, false, 32767, "+21 "},
        {false, false, -32768, "-21 +20 "},
        {false, true, 20000, "+23 "},
        {false, true, -20000, "-23 +22 "},
        {false, true, 100, "-22 "},
    };
    for (const Step &s : steps) {
        // A fresh list for each step, so that a row is compared with its own keys alone.
        Bytes out;
        if (s.dpad)
            pads.button(1, s.vertical ? PadButton::Up : PadButton::Left, s.value != 0, out);
        else
            pads.stick(1, s.vertical, s.value, out);
        EXPECT_EQ(keys(out), s.sent) << s.value;
    }
}

TEST(Pads, UnpluggedPadLetsGoAndFreesItsSlot) {
    common::Pads pads;
    for (int id : {10, 11, 12, 13}) ASSERT_TRUE(pads.plug(id));
    EXPECT_FALSE(pads.plug(14)); // a fifth
    Bytes out;
    pads.button(11, PadButton::B, true, out);
    pads.stick(11, false, 30000, out);
    // Drops the two presses; what follows is only what unplugging sends.
    out.clear();
    pads.unplug(11, out);
    // The stick's Right (0x31) is let go before B (0x35), though B was pressed first.
    EXPECT_EQ(keys(out), "-31 -35 ");
    EXPECT_EQ(pads.slot(11), -1);
    // Pad 14, refused above, now gets the slot that 11 left, while 10, 12 and 13 keep theirs.
    EXPECT_TRUE(pads.plug(14));
    EXPECT_EQ(pads.slot(14), 1);
    out.clear();
    pads.button(14, PadButton::B, true, out); // nothing held over from the last pad
    EXPECT_EQ(keys(out), "+35 ");
}

TEST(Pads, ScriptsNamePadKeys) {
    const std::pair<const char *, std::vector<uint8_t>> cases[] = {
        {"0 press Pad1Left", {0xE2, 0x20}}, {"0 release pad2a", {0xE2, 0xB4}},
        {"0 press PAD4RB", {0xE2, 0x59}},   {"0 press e2 0x33", {0xE2, 0x33}},
        {"0 release pad3y", {0xE2, 0xC7}},
    };
    // Pad n's keys start at 0x20 + 0x10 * (n - 1): RB on pad 4 is 0x20 + 0x30 + 9 = 0x59. A
    // release adds 0x80, so Y on pad 3 goes from 0x47 to 0xC7.
    for (const auto &[line, bytes] : cases) {
        common::Script s = common::parse_script(line);
        ASSERT_EQ(s.error, "") << line;
        ASSERT_EQ(s.events.size(), 1u);
        EXPECT_EQ(s.events[0].bytes, bytes) << line;
    }
    for (const char *bad : {"pad5left", "pad0a", "pad1", "pad1z", "pad12a"})
        EXPECT_FALSE(common::key_by_name(bad)) << bad;
}

} // namespace
