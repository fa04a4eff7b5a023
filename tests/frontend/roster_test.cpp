/*
 * Checks how players are made, written to players.cfg and read back, including damaged and
 * hand-edited files. The reading tests put text in that file, call readplayerconfig and inspect
 * the slots of person, where a null pointer is an empty slot; writeplayerconfig goes the other
 * way. These calls share person, so freeplayers runs between a save and the read that checks it,
 * or the old players would still be there. The fixture gives each test its own folder and fresh
 * records, and frees the players that are left.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "computer/computer.h"
#include "engine/records.h"
#include "frontend/roster.h"
#include "kit/kit.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "scratchdir.h"

namespace {

class Roster : public ScratchDir {
  protected:
    void SetUp() override {
        ScratchDir::SetUp();
        pc::reset();
        resetrecords();
        res800();
    }
    void TearDown() override {
        freeplayers();
        ScratchDir::TearDown();
    }
};

TEST_F(Roster, NewPlayerDefaults) {
    PLAYER *p = newplayer(2);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->controltype, control_human);
    const int16_t keys[8] = {0x47, 0x49, 0x4C, 0x4B, 0x48, 0x4D, 0x4E, 0x4F};
    EXPECT_EQ(std::memcmp(p->pkey, keys, sizeof keys), 0);
    EXPECT_EQ(p->computer_speed, 10);
    EXPECT_EQ(p->computer_accuracy, 500);
    EXPECT_EQ(p->gridx, 405);
    EXPECT_EQ(p->gridy, 5);
    EXPECT_EQ(p->bw, 19);
    EXPECT_EQ(p->special_lifetime, 1200);
    bool known = false;
    for (const char *n : names) known |= std::strcmp(p->name, n) == 0;
    EXPECT_TRUE(known) << p->name;
    // This player was never put in person, so freeplayers in TearDown would not free it.
    farfree(p);
}

TEST_F(Roster, NewPlayerFailsWhenTheHeapIsFull) {
    pc::set_heap_limit(100);
    EXPECT_EQ(newplayer(0), nullptr);
}

TEST_F(Roster, SaveAndReadBack) {
    // Slots 0 and 2 leave a gap, which must survive: the slot number is written, and slots 1 and 3
    // stay null.
    person[0] = newplayer(0);
    person[2] = newplayer(2);
    std::strcpy(person[0]->name, "Ann");
    // The percent sign would be garbled if the name were used as a format string on the way out or
    // in.
    std::strcpy(person[2]->name, "Robo 100%");
    person[2]->controltype = control_computer;
    person[2]->computer_smarts = 7;
    for (int i = 0; i < numactions; i++) person[0]->pkey[i] = static_cast<int16_t>(0x60 + i);
    writeplayerconfig();
    std::string saved = readfile("players.cfg");
    EXPECT_EQ(saved,
              "PLAYER 0\nNAME Ann\nCONTROLTYPE H\nKEYS 60 61 62 63 64 65 66 67\nSMARTS 0\n"
              "PLAYER 2\nNAME Robo 100%\nCONTROLTYPE C\nKEYS 47 49 4C 4B 48 4D 4E 4F\nSMARTS 7\n");
    freeplayers();
    readplayerconfig();
    ASSERT_NE(person[0], nullptr);
    EXPECT_EQ(person[1], nullptr);
    ASSERT_NE(person[2], nullptr);
    EXPECT_EQ(person[3], nullptr);
    EXPECT_STREQ(person[0]->name, "Ann");
    EXPECT_EQ(person[0]->pkey[act_antedote], 0x67);
    EXPECT_STREQ(person[2]->name, "Robo 100%");
    EXPECT_EQ(person[2]->controltype, control_computer);
    EXPECT_EQ(person[2]->computer_smarts, 7);
    // The file holds no speed or accuracy. Both are derived from SMARTS 7 on reading, replacing
    // the defaults 10 and 500.
    EXPECT_EQ(person[2]->computer_speed, 60);
    EXPECT_EQ(person[2]->computer_accuracy, 990);
    EXPECT_EQ(person[2]->gridx, 405);
}

TEST_F(Roster, HandEditedLines) {
    // PLAYER 9 names no slot, so Ghost must not land in slot 3, the last one read. The long name
    // is cut to 19 characters.
    writefile("players.cfg", "PLAYER 1\nNAME PLAYER of doom\nSMARTS 15\nACCURACY 321\n"
                             "PLAYER 3\nSMARTS -3\nNAME A name far longer than nineteen\n"
                             "KEYS 10 2000 zz\nPLAYER 9\nNAME Ghost\nPLAYER 0\nNAME Last");
    readplayerconfig();
    ASSERT_NE(person[1], nullptr);
    // A name holding PLAYER reads as a slot header; the default name stays.
    bool known = false;
    for (const char *n : names) known |= std::strcmp(person[1]->name, n) == 0;
    EXPECT_TRUE(known) << person[1]->name;
    EXPECT_EQ(person[1]->computer_smarts, 10) << "clamped to Master";
    // Level 10 alone would give 1000; the ACCURACY line comes after SMARTS and overrides it.
    EXPECT_EQ(person[1]->computer_accuracy, 321);
    ASSERT_NE(person[3], nullptr);
    EXPECT_EQ(person[3]->computer_smarts, 0);
    EXPECT_STREQ(person[3]->name, "A name far longer t");
    EXPECT_EQ(person[3]->pkey[act_left], 0x10);
    EXPECT_EQ(person[3]->pkey[act_right], 0x49); // not a key code: left as it was
    ASSERT_NE(person[0], nullptr);
    EXPECT_STREQ(person[0]->name, "Last"); // no line end on the last line
    EXPECT_EQ(person[2], nullptr);
}

TEST_F(Roster, SmartsReadAsLevelsZeroToTenAndClampOutside) {
    struct Case {
        int written, level, speed, accuracy;
    };
    const Case cases[] = {{-1, 0, 10, 500},    {0, 0, 10, 500},     {9, 9, 100, 1000},
                          {10, 10, 100, 1000}, {11, 10, 100, 1000}, {99, 10, 100, 1000}};
    for (const Case &c : cases) {
        writefile("players.cfg", "PLAYER 0\nSMARTS " + std::to_string(c.written) + "\n");
        readplayerconfig();
        ASSERT_NE(person[0], nullptr);
        EXPECT_EQ(person[0]->computer_smarts, c.level) << c.written;
        EXPECT_EQ(person[0]->computer_speed, c.speed) << c.written;
        EXPECT_EQ(person[0]->computer_accuracy, c.accuracy) << c.written;
        writeplayerconfig();
        // The clamped level is saved, 99 as "SMARTS 10"; the line end keeps level 1 from matching
        // 10.
        EXPECT_NE(readfile("players.cfg").find("SMARTS " + std::to_string(c.level) + "\n"),
                  std::string::npos)
            << c.written;
        freeplayers();
    }
}

// Found by fuzzing: a name whose cut to the field ended in a carriage
// return kept it, and lost it when saved and read again.
TEST_F(Roster, ANameCutAtACarriageReturnReadsBackTheSame) {
    std::filesystem::copy_file(std::filesystem::path(TUMBLOX_TEST_DIR) / "found" /
                                   "players-name-cut-at-cr.cfg",
                               "players.cfg");
    readplayerconfig();
    ASSERT_NE(person[0], nullptr);
    // Eighteen characters: the carriage return was the nineteenth and is dropped at the cut.
    EXPECT_STREQ(person[0]->name, "LTC 2F\"NAMEPLL1PLA");
    writeplayerconfig();
    freeplayers();
    readplayerconfig();
    ASSERT_NE(person[0], nullptr);
    EXPECT_STREQ(person[0]->name, "LTC 2F\"NAMEPLL1PLA");
}

TEST_F(Roster, TruncatedOrBinaryFiles) {
    const char truncated[] = "PLAYER 2\nNA\0\xff\x01KEYS\n\x80";
    // The length is passed because the text holds a zero byte; minus 1 leaves out the literal's
    // terminator.
    writefile("players.cfg", std::string(truncated, sizeof truncated - 1));
    readplayerconfig();
    EXPECT_NE(person[2], nullptr);
    freeplayers();
    writefile("players.cfg", garbage(99, 50000));
    readplayerconfig();
    for (PLAYER *p : person) {
        if (p) {
            // Random bytes may fill any slot, so only the terminator inside the name field is
            // checked.
            EXPECT_LT(std::strlen(p->name), sizeof p->name);
        }
    }
}

TEST_F(Roster, ASaveThatCannotBeWrittenKeepsTheOldFile) {
    writefile("players.cfg", "PLAYER 0\nNAME Old\n");
    chmod("players.cfg", 0444);
    person[0] = newplayer(0);
    // A save that got through would change the text, since a saved player also has CONTROLTYPE,
    // KEYS and SMARTS lines.
    writeplayerconfig();
    EXPECT_EQ(readfile("players.cfg"), "PLAYER 0\nNAME Old\n");
}

} // namespace
