// Headless matches from a line-up.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/gameseg.h"
#include "engine/records.h"
#include "frontend/config.h"
#include "frontend/match.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "support/players.h"

namespace {

// The records are reset in TearDown because tests put addresses of local PLAYER variables into
// person, and those are gone once the test body returns.
class Match : public ::testing::Test {
  protected:
    void SetUp() override { testplayers::resetengine(); }
    void TearDown() override { resetrecords(); }
};

TEST_F(Match, LineUps) {
    struct Case {
        const char *lineup;
        // Each slot gives two characters, or three for level 10. An empty slot reads "..", a human
        // "H." as no level is shown for it, so "C10C10C9.." is three computers and one empty slot.
        const char *slots; // control type and level per slot, '.' empty
    };
    // An empty field and "-" both leave their slot empty, lower-case letters count as capitals,
    // and slots past the end of the line-up stay empty: ",h,-,c7" fills slots 2 and 4 only.
    const Case good[] = {
        {"C9,C5,H,C0", "C9C5H.C0"},
        {"C3", "C3......"},
        {",h,-,c7", "..H...C7"},
        {"C10,c10,C9", "C10C10C9.."},
    };
    for (const Case &c : good) {
        MATCH m;
        char err[100] = "";
        ASSERT_EQ(parselineup(c.lineup, &m, err, sizeof err), 1) << c.lineup << ": " << err;
        std::string slots;
        for (const MATCHSLOT &s : m.slot) {
            slots += s.controltype ? s.controltype : '.';
            slots += s.controltype == control_computer ? std::to_string(s.smarts) : ".";
        }
        EXPECT_EQ(slots, c.slots) << c.lineup;
    }

    // Refused are line-ups without a player, levels above 10, a leading zero, a fifth entry and a
    // wrong separator. A good start does not help: "C9,,C1,Cx" fails on its last entry.
    const char *bad[] = {"",  "-,-",       "C11",   "C01", "C100",      "C",    "C1x",
                         "X", "H,H,H,H,H", "C9;C9", "C-1", "C9,,C1,Cx", "C10,C"};
    for (const char *lineup : bad) {
        MATCH m;
        char err[100] = "";
        EXPECT_EQ(parselineup(lineup, &m, err, sizeof err), 0) << lineup;
        EXPECT_NE(err[0], 0) << lineup;
    }
}

TEST_F(Match, PlaysWholeRoundsAndTotalsThem) {
    MATCH m;
    char err[100];
    ASSERT_EQ(parselineup("C6,H", &m, err, sizeof err), 1);
    PLAYER keep{};
    // The match needs this slot for its own player, so the entry has to be set aside and restored;
    // the check afterwards compares the address.
    person[1] = &keep;
    highscoreson = 1; // settings the match puts back
    stressmode = 0;

    char *text = nullptr;
    size_t size = 0;
    // open_memstream settles text and size only at a flush or close, so the stream is closed
    // before they are read. The buffer belongs to the caller and needs free.
    std::FILE *out = open_memstream(&text, &size);
    ASSERT_EQ(playmatch(&m, 2, 7, out), 2);
    std::fclose(out);
    std::string printed(text, size);
    std::free(text);

    ASSERT_EQ(m.rounds.size(), 2u);
    MATCHLINE sum[4] = {};
    for (const MATCHROUND &r : m.rounds) {
        EXPECT_EQ(r.victor, 0) << "the idle human tops out first";
        EXPECT_GT(r.frames, 1000u);
        EXPECT_GT(r.line[0].rows, 0);
        EXPECT_EQ(r.line[1].rows, 0);
        EXPECT_GT(r.line[1].score, 0) << "every locked piece scores";
        for (int i = 0; i < 4; i++) {
            sum[i].score += r.line[i].score;
            sum[i].rows += r.line[i].rows;
            sum[i].wins += r.line[i].wins;
        }
    }
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(m.totals[i].score, sum[i].score);
        EXPECT_EQ(m.totals[i].rows, sum[i].rows);
        EXPECT_EQ(m.totals[i].wins, sum[i].wins);
    }
    EXPECT_EQ(m.totals[0].wins, 2);

    EXPECT_NE(printed.find("round 1: victor slot 1 (C6)"), std::string::npos) << printed;
    EXPECT_NE(printed.find("round 2: victor slot 1 (C6)"), std::string::npos) << printed;
    EXPECT_NE(printed.find("totals after 2 rounds:"), std::string::npos) << printed;
    EXPECT_NE(printed.find("slot 2 H "), std::string::npos) << printed;

    EXPECT_EQ(person[0], nullptr);
    EXPECT_EQ(person[1], &keep) << "the roster's slots come back";
    EXPECT_EQ(stressmode, 0);
    EXPECT_EQ(totalrounds, 5);
    EXPECT_EQ(highscoreson, 1);
}

TEST_F(Match, SameSeedSameGame) {
    MATCH a, b, c;
    char err[100];
    ASSERT_EQ(parselineup("C9,C4", &a, err, sizeof err), 1);
    // Copied before any round is played, so the three matches differ only in the seed passed
    // below.
    b = a;
    c = a;
    playmatch(&a, 1, 11, nullptr);
    playmatch(&b, 1, 11, nullptr);
    playmatch(&c, 1, 12, nullptr);
    ASSERT_EQ(a.rounds.size(), 1u);
    EXPECT_EQ(a.rounds[0].frames, b.rounds[0].frames);
    EXPECT_EQ(a.totals[0].score, b.totals[0].score);
    EXPECT_EQ(a.totals[1].score, b.totals[1].score);
    EXPECT_NE(a.rounds[0].frames, c.rounds[0].frames);
}

} // namespace

namespace {

TEST_F(Match, NoMemoryForThePlayersPlaysNothing) {
    MATCH m;
    char err[100];
    ASSERT_EQ(parselineup("C9,C4", &m, err, sizeof err), 1);
    PLAYER keep{};
    person[2] = &keep;
    const uint32_t free = farcoreleft();
    // The default limit less free is what is already in use; adding one and a half PLAYERs lets
    // the first allocation succeed and the second fail.
    pc::set_heap_limit(pc::default_heap_limit - free + sizeof(PLAYER) + sizeof(PLAYER) / 2);
    EXPECT_EQ(playmatch(&m, 1, 1, nullptr), -1) << "room for one player of two";
    pc::set_heap_limit(pc::default_heap_limit);
    EXPECT_TRUE(m.rounds.empty());
    EXPECT_EQ(person[0], nullptr);
    EXPECT_EQ(person[2], &keep);
    // Comparable with free only because the default limit is back in place.
    EXPECT_EQ(farcoreleft(), free) << "the first player is given back";
}

} // namespace
