// Specials fired through real row clears in the game segment.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/gameseg.h"
#include "engine/pieces.h"
#include "pit.h"
#include "specials/animations.h"
#include "specials/specials.h"

namespace {

// The first two are references, so a check sees the pits as they are after the clear, while old is
// a copy made before it.
struct Pits {
    PLAYER &a;         // fires the specials
    PLAYER &b;         // its victim
    const PLAYER &old; // the victim before
};

class RoundTest : public PitTest {
  protected:
    void SetUp() override {
        PitTest::SetUp();
        resetgamesegment();
        stressmode = 1; // no frame wait
        person[0] = &a;
        person[1] = &b;
        makeplayers();
        // Only I pieces, so a scripted player can always fill its well.
        std::fill(pprob, pprob + 8, 0);
        std::fill(repeatprob, repeatprob + 8, 0);
        pprob[1] = 1;
        // Antidotes can be drawn without regard to the supply, so this must be 0 for seed to
        // decide which special appears.
        antedote_probability = 0;
    }
    void TearDown() override {
        // These slots point at the fixture's own players, which go away with it.
        std::fill(person, person + 4, nullptr);
        PitTest::TearDown();
    }

    void makeplayers() {
        makeplayer(a, 0);
        makeplayer(b, 1);
        // makeplayer zeroes the whole record, so the links and keys must be set again each time
        // the players are made anew.
        a.enemy = &b;
        b.enemy = &a;
        b.special_probability = 30000; // the victim seeds nothing of its own
        for (int k = 0; k < numactions; k++) {
            a.pkey[k] = static_cast<int16_t>(16 + k);
            b.pkey[k] = static_cast<int16_t>(30 + k);
        }
    }

    // A stack in rows 15..21: row y holds y - 14 blocks from the left.
    void stack(PLAYER &p) {
        // The rows hold 1 + 2 + ... + 7 = 28 blocks. The effect checks below count from that
        // number.
        for (int y = 15; y < 22; y++) {
            for (int x = 0; x <= y - 15; x++) at(p, x, y) = static_cast<uint8_t>(1 + x % 7);
        }
    }

    // Rows 19..21 full but for column 0.
    void well(PLAYER &p) {
        for (int y = 19; y < 22; y++) {
            for (int x = 1; x < 10; x++) at(p, x, y) = static_cast<uint8_t>(1 + (x + y) % 7);
        }
    }

    // The next special seeded into p's pit is `special`.
    void seed(PLAYER &p, int special) {
        // With a single entry in the supply there is just one special to draw. The zero
        // probability and counter make it appear on the next frame.
        std::fill(p.specialgrid, p.specialgrid + 60, 0);
        p.specialgrid[special] = 1;
        p.special_probability = 0;
        p.special_counter = 0;
    }

    // Scripted play: a's I piece is pushed to the left wall and dropped
    // into the well; frames run until it has locked.
    void dropintowell() {
        const int32_t rows = a.rows;
        charbuffer[a.pkey[act_left]] = 8;
        charbuffer[a.pkey[act_drop]] = 1;
        // The loop ends once the row count changes, or after 100 frames if the piece never locks
        // as planned.
        for (int frame = 0; frame < 100 && a.rows == rows; frame++) ASSERT_GT(gamesegment(), 0);
        // ASSERT only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as
        // well.
        ASSERT_EQ(a.rows, rows + 3);
        // Leftover key presses would otherwise steer the piece of the next round.
        std::fill(charbuffer, charbuffer + 256, 0);
    }

    bool hasspecial(PLAYER &p) {
        // Ordinary blocks are 1..7; a special block is stored as 40 plus its number.
        return std::any_of(p.spot, p.spot + 220, [](uint8_t c) { return c >= 40; });
    }
};

TEST_F(RoundTest, EverySpecialFiresThroughARowClear) {
    struct Effect {
        int special;
        std::function<bool(const Pits &)> seen;
    };
    auto victimbit = [](uint32_t bit) {
        // The bit is captured by value because the parameter is gone by the time the check runs.
        return [bit](const Pits &t) { return (t.b.afflicted & bit) != 0; };
    };
    auto diagonal = [](const Pits &t, bool right) {
        for (int k = 0; k < 10; k++) {
            // To the right the steps go from (0, 21) up to (9, 12), otherwise from (9, 21) up to
            // (0, 12). The side is random, so the check for special 2 accepts either.
            if (!at(t.b, right ? k : 9 - k, 21 - k)) return false;
        }
        return true;
    };
    // Each check relies on the starting pits: both periods are 70, b has 28 blocks, and a keeps
    // one block after the clear. Switch Screens, for instance, must leave 28 in a and 1 in b.
    const Effect effects[] = {
        {0, [](const Pits &t) { return t.b.countmaster == 41; }},
        {1, [](const Pits &t) { return t.a.countmaster == 105; }},
        {2, [&](const Pits &t) { return diagonal(t, true) || diagonal(t, false); }},
        {3,
         [](const Pits &t) {
             for (int y = 12; y < 22; y++) {
                 if (blocksin(t.b, y) != 9) return false;
             }
             return true;
         }},
        {4,
         [](const Pits &t) {
             // Jumbling moves blocks but neither adds nor removes any, so the count stays 28 while
             // the cells differ.
             return blocks(t.b) == 28 && std::memcmp(t.b.spot, t.old.spot, 220) != 0;
         }},
        {5, victimbit(afflict_crazyivan)},
        {6, [](const Pits &t) { return blocks(t.a) == 28 && blocks(t.b) == 1; }},
        {7, [](const Pits &t) { return t.a.timer[0] > 280; }},
        {8, [](const Pits &t) { return blocksin(t.b, 15) == 7 && blocksin(t.b, 21) == 1; }},
        {9, victimbit(afflict_freezedried)},
        {10, victimbit(afflict_blindness)},
        {11, victimbit(afflict_nohints)},
        {12, [](const Pits &t) { return t.b.background < numbackgrounds; }},
        {13, [](const Pits &t) { return t.a.antedotes == 1; }},
        {14, [](const Pits &t) { return blocksin(t.b, 14) == 9 && blocksin(t.b, 15) == 9; }},
        {15, victimbit(afflict_transparency)},
        {16, [](const Pits &t) { return blocks(t.a) == 0; }},
        {17,
         [](const Pits &t) {
             // Cells 0 to 149 are rows 0 to 14, above the stack, and must stay empty.
             return std::memcmp(t.b.spot, t.old.spot, 220) != 0 &&
                    std::all_of(t.b.spot, t.b.spot + 150, [](uint8_t c) { return c == 0; });
         }},
        {18, victimbit(0x20)},
        {19, victimbit(0x40)},
        {20, [](const Pits &t) { return at(t.b, 0, 14) != 0 && at(t.b, 3, 10) == 0; }},
        {21, [](const Pits &t) { return blocks(t.b) == 68; }},
    };
    for (const Effect &e : effects) {
        SCOPED_TRACE(specialname[e.special]);
        makeplayers();
        well(a);
        stack(b);
        // makeplayer sets background 0, which would pass the check for special 12 before anything
        // had happened.
        b.background = 49;
        const PLAYER old = b;
        seed(a, e.special);
        gamesegment();
        ASSERT_TRUE(hasspecial(a)) << "seeded on the first frame";
        ASSERT_EQ(a.special_counter, 1200);
        ASSERT_NO_FATAL_FAILURE(dropintowell());
        EXPECT_FALSE(hasspecial(a));
        EXPECT_EQ(a.special_counter, 0) << "the special was used up";
        // Either player may be the one animated, so both are finished before the pits are judged.
        finishanimation(&a);
        finishanimation(&b);
        EXPECT_TRUE(e.seen(Pits{a, b, old}));
        EXPECT_TRUE(outsideuntouched(a) && outsideuntouched(b));
    }
}

TEST_F(RoundTest, AnAntidoteLiftsAComputerVictimsAfflictions) {
    b.controltype = control_computer;
    b.accstore = 1000;
    for (int special : {9, 10, 19}) activatespecial(special, &a);
    // Three new afflictions take the accuracy from 1000 to 949, 901 and 855. The antidote brings
    // it back to the 1000 held in accstore.
    EXPECT_EQ(b.computer_accuracy, 855);
    activatespecial(13, &b);
    charbuffer[b.pkey[act_antedote]] = 1;
    gamesegment();
    EXPECT_EQ(b.computer_accuracy, 1000);
    EXPECT_EQ(b.afflicted, 0u);
    EXPECT_EQ(b.antedotes, 0);
    EXPECT_EQ(b.gridanimation, antedotegridanimation);
}

TEST_F(RoundTest, FourRowBonusLeavesTheLiveSpecialCounting) {
    // This makes Slow Down the special that four cleared rows earn as a bonus.
    tetrisspecial = 1;
    for (int y = 18; y < 22; y++) {
        for (int x = 1; x < 10; x++) at(a, x, y) = 2;
    }
    at(a, 5, 10) = 40 + 3; // a live special above the cleared rows
    at(a, 5, 11) = 4;
    a.special_probability = 5000;
    charbuffer[a.pkey[act_left]] = 8;
    charbuffer[a.pkey[act_drop]] = 1;
    const int32_t rows = a.rows;
    for (int frame = 0; frame < 100 && a.rows == rows; frame++) {
        // The counter is set again before each frame, so it reads 600 on whichever frame clears
        // the rows. With half its life left, the period goes from 70 to 140 instead of the usual
        // 105.
        a.special_counter = 601; // 600 of 1200 left after this frame's countdown
        gamesegment();
    }
    ASSERT_EQ(a.rows, rows + 4);
    EXPECT_EQ(a.countmaster, 140);
    EXPECT_EQ(a.special_counter, 600);
    EXPECT_TRUE(hasspecial(a));
}

TEST_F(RoundTest, ZamOMaticPushesRowsIntoTheVictimOnEachClear) {
    activatespecial(7, &a);
    well(a);
    ASSERT_NO_FATAL_FAILURE(dropintowell());
    EXPECT_EQ(b.gridanimation, zamomaticgridanimation);
    // One row is pushed for each of the three cleared rows. They add nine blocks each, so the
    // empty pit ends with 27.
    EXPECT_EQ(b.ganimdata[0], 3);
    finishanimation(&b);
    EXPECT_EQ(blocks(b), 27);
}

} // namespace
