// Seating joiners in the host's roster, and each machine's keys turned
// into its slots' keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/records.h"
#include "frontend/roster.h"
#include "host/net/keys.h"
#include "host/net/roster.h"
#include "pc/dosfile.h"
#include "pc/machine.h"

namespace {

const char *host_roster = "PLAYER 0\nNAME You\nCONTROLTYPE H\nKEYS 63 64 65 39 2C 62 2F 1E\n"
                          "SMARTS 0\nPLAYER 1\nNAME Dino\nCONTROLTYPE C\n"
                          "KEYS 47 49 4C 4B 48 4D 4E 4F\nSMARTS 4\nACCURACY 900\n";

TEST(Roster, JoinersTakeFreeSlotsThenComputersWithKeysOfTheirOwn) {
    struct Case {
        std::vector<std::string> names;
        std::vector<uint8_t> slots; // empty: no room
    };
    const std::vector<Case> cases = {
        {{"Ann"}, {2}},
        {{"Ann", "Bob"}, {2, 3}},
        {{"Ann", "Bob", "Cy"}, {2, 3, 1}}, // Dino gives way
        {{"Ann", "Bob", "Cy", "Di"}, {}},  // You stays
    };
    for (const Case &c : cases) {
        net::Roster roster = net::parse_roster(host_roster);
        const auto seats = net::seat_players(roster, c.names);
        std::vector<uint8_t> slots;
        for (const auto &s : seats) slots.push_back(s.slot);
        EXPECT_EQ(slots, c.slots) << c.names.size() << " joiners";
        if (c.slots.empty()) {
            EXPECT_EQ(net::format_roster(roster), host_roster) << "a refusal changed the roster";
            continue;
        }
        // Every key of the roster belongs to one slot only, and the menus
        // keep theirs (Enter, Esc, Space, Q).
        std::multiset<uint16_t> keys;
        for (const auto &slot : roster)
            if (slot.used) keys.insert(slot.keys.begin(), slot.keys.end());
        for (uint16_t k : keys) EXPECT_EQ(keys.count(k), 1u) << "key " << k << " shared";
        for (const auto &s : seats)
            for (uint16_t k : s.keys) EXPECT_TRUE(k != 0x1C && k != 0x01 && k != 0x39 && k != 0x10);
        // What the game reads back is what was seated.
        const net::Roster again = net::parse_roster(net::format_roster(roster));
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(again[seats[i].slot].name, c.names[i]);
            EXPECT_FALSE(again[seats[i].slot].computer);
            EXPECT_EQ(again[seats[i].slot].keys, seats[i].keys);
        }
        if (c.slots.size() < 3) { // Dino keeps every line of his, ACCURACY too
            EXPECT_NE(net::format_roster(roster).find("ACCURACY 900\n"), std::string::npos);
        }
    }
}

// Network play sees the players the game itself reads from the file.
TEST(Roster, ReadAsTheGameReadsIt) {
    const std::vector<std::string> texts = {
        host_roster,
        "PLAYER 1\nNAME Ann\nPLAYER\nNAME Bob\nCONTROLTYPE C\n", // no number: the slot before
        "PLAYER 2\nNAME Ann\nPLAYER 3\nNAME Cy\nPLAYER 2\nKEYS 10 11\n", // slot 2 goes on
        "PLAYER 0\nNAME " + std::string(260, 'a') + "KEYS 20 21\n",      // read in two pieces
        "NAME Nobody\nPLAYER 7\nNAME Ghost\nPLAYER 0\nNAME Last",
        "PLAYER 0\r\nNAME Crlf\r\nKEYS 1E 1F 2000 zz\r\n",
    };
    for (const std::string &text : texts) {
        pc::reset();
        resetrecords();
        std::string file = text;
        pc::serve_from_memory(playerfile, &file);
        readplayerconfig();
        pc::serve_from_memory(playerfile, nullptr);
        const net::Roster roster = net::parse_roster(text);
        for (std::size_t i = 0; i < roster.size(); ++i) {
            const PLAYER *p = person[i];
            ASSERT_EQ(roster[i].used, p != nullptr) << text << " slot " << i;
            if (!p) continue;
            EXPECT_EQ(roster[i].name, p->name) << text;
            EXPECT_EQ(roster[i].computer, p->controltype == control_computer) << text;
            EXPECT_TRUE(std::equal(roster[i].keys.begin(), roster[i].keys.end(), p->pkey)) << text;
        }
        freeplayers();
    }
}

TEST(Roster, AJoinersNameCannotBreakTheFile) {
    net::Roster roster = net::parse_roster(host_roster);
    const auto seats = net::seat_players(roster, {"Mr PLAYER 0\nKEYS 1"});
    ASSERT_EQ(seats.size(), 1u);
    const net::Roster again = net::parse_roster(net::format_roster(roster));
    EXPECT_EQ(again[0].name, "You");
    EXPECT_EQ(again[2].name, "Mr Player 0KEYS 1");
    EXPECT_EQ(again[2].keys, seats[0].keys);
}

TEST(Roster, AMachinesJoiningPlayers) {
    const net::Roster roster =
        net::parse_roster(std::string(host_roster) +
                          "PLAYER 3\nNAME Eve\nCONTROLTYPE H\nKEYS 1E 1F 20 21 22 23 24 25\n");
    std::string error;
    auto first = net::joining_players(roster, {}, error);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].name, "You");
    auto named = net::joining_players(roster, {"eve", "You"}, error);
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0].name, "Eve");
    EXPECT_EQ(named[0].keys[0], 0x1E);
    EXPECT_TRUE(net::joining_players(roster, {"Dino"}, error).empty()) << "a computer joined";
    EXPECT_NE(error.find("Dino"), std::string::npos);
    EXPECT_TRUE(net::joining_players(net::parse_roster(""), {}, error).empty());
}

TEST(Keys, AJoinerSendsOnlyItsPlayersKeysAsItsSlotsKeys) {
    net::KeyReader reader;
    // Left arrow (E0 4B) split across two reads, then Esc, then z released.
    const uint8_t prefix[] = {0xE0};
    auto keys = reader.read(prefix, 1);
    EXPECT_TRUE(keys.empty());
    const uint8_t rest[] = {0x4B, 0x01, 0xAC};
    keys = reader.read(rest, sizeof rest);
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].code, 0x63);
    EXPECT_TRUE(keys[0].stroke.pressed());
    const std::vector<std::array<uint16_t, 8>> own = {
        {0x63, 0x64, 0x65, 0x39, 0x2C, 0x62, 0x2F, 0x1E}};
    const std::vector<net::Seat> seats = {{2, {0x11, 0x12, 0x13, 0x14, 0x16, 0x17, 0x18, 0x19}}};
    // Left pressed -> the slot's left (W); Esc is not the player's; z
    // (rotate left) released -> the slot's rotate left released.
    EXPECT_EQ(net::translate(keys, own, seats), (std::vector<uint8_t>{0x11, 0x96}));
    // The host keeps its own keys and lets go of the joined slots'.
    const uint8_t typed[] = {0x11, 0x01, 0xE0, 0x48, 0x91};
    EXPECT_EQ(net::without_keys(reader.read(typed, sizeof typed), {0x11, 0x12}),
              (std::vector<uint8_t>{0x01, 0xE0, 0x48}));
    // Codes back to bytes: plain, extended, a pad's.
    const auto bytes = [](uint16_t code, bool pressed) {
        std::vector<uint8_t> out;
        if (const auto s = net::key_stroke(code, pressed)) net::append(out, *s);
        return out;
    };
    EXPECT_EQ(bytes(0x62, false), (std::vector<uint8_t>{0xE0, 0xC8}));
    EXPECT_EQ(bytes(0xA4, true), (std::vector<uint8_t>{0xE2, 0x24}));
    EXPECT_TRUE(bytes(0x70, true).empty()); // no fixed code
}

} // namespace
