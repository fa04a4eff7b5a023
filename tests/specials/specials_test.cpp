/*
 * Checks what activatespecial does to the records of the firing player and its victim, and how
 * pickspecial draws from a supply. The firing tests set up two linked players, fire by number, and
 * compare periods, afflictions, cells and animation data with worked values. A number of zero or
 * more is an ordinary firing that uses up the live special, while a negative one is a bonus that
 * leaves it counting. Animations are only installed by a firing, so tests that need their effect
 * run them to the end. The drawing tests seed the random generator first, which keeps their counts
 * repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "pit.h"
#include "specials/animations.h"
#include "specials/specials.h"

namespace {

// Links the two players as each other's enemy. Tests that call makeplayer again lose this link and
// must set it themselves.
class FiringTest : public PitTest {
  protected:
    void SetUp() override {
        PitTest::SetUp();
        a.enemy = &b;
        b.enemy = &a;
    }
};

TEST_F(FiringTest, SpeedUpShortensTheVictimsPeriod) {
    // Results are cut to whole numbers, and the last pair shows the lower limit: a period of 1
    // stays 1 and never reaches 0.
    const int cases[][2] = {{70, 41}, {50, 29}, {10, 5}, {41, 24}, {2, 1}, {1, 1}};
    for (const auto &c : cases) {
        b.countmaster = static_cast<int16_t>(c[0]);
        // Starting from 1 shows that the running count is set to the new period, not shortened
        // from its own value.
        b.countrate = 1;
        activatespecial(0, &a);
        EXPECT_EQ(b.countmaster, c[1]) << "from " << c[0];
        EXPECT_EQ(b.countrate, c[1]);
        EXPECT_EQ(a.countmaster, 70) << "the firing player keeps its speed";
    }
}

TEST_F(FiringTest, SlowDownLengthensTheFiringPlayersPeriod) {
    activatespecial(1, &a);
    EXPECT_EQ(a.countmaster, 105);
    EXPECT_EQ(a.countrate, 105);
    EXPECT_EQ(b.countmaster, 70);

    // Half as much again would be 45000, more than the 16-bit field can hold.
    a.countmaster = 30000;
    activatespecial(1, &a);
    EXPECT_EQ(a.countmaster, 32767) << "the period saturates instead of wrapping";
}

TEST_F(FiringTest, BonusFiringScalesByTheLiveSpecialsRemainingLife) {
    // Half of the live special's life is left, so the bonus doubles the period, 70 to 140, where
    // an ordinary Slow Down gives 105.
    a.special_counter = 600;
    a.special_lifetime = 1200;
    activatespecial(-1, &a);
    EXPECT_EQ(a.countmaster, 140);
    EXPECT_EQ(a.special_counter, 600) << "the live special keeps counting";

    // Minus zero is just 0, so special 0 can't be marked as a bonus by its sign. It therefore
    // clears the counter and shortens the period by the usual amount, 70 to 41.
    tetrisspecial = 0; // Speed Up as the bonus is an ordinary firing
    activatespecial(-tetrisspecial, &a);
    EXPECT_EQ(a.special_counter, 0);
    EXPECT_EQ(b.countmaster, 41);

    // The remaining life is a share of the lifetime, so a lifetime of 0 needs a case of its own to
    // avoid dividing by zero.
    a.special_lifetime = 0;
    a.countmaster = 70;
    activatespecial(-1, &a);
    EXPECT_EQ(a.countmaster, 105) << "a zero lifetime counts as no life left";
}

TEST_F(FiringTest, AfflictionsCostAccuracyOncePerKind) {
    struct Step {
        int special;
        uint32_t bit; // the affliction it adds
        int accuracy;
    };
    // Accuracy falls by about a twentieth for a new kind, for example 901 to 855. The second
    // Blindness costs nothing since its bit is already set, and Zee Virus sets its bit without any
    // cost.
    const Step steps[] = {
        {9, afflict_freezedried, 949}, {10, afflict_blindness, 901},    {19, afflict_psycho, 855},
        {10, afflict_blindness, 855},  {18, afflict_zeevirus, 855},     {5, afflict_crazyivan, 812},
        {11, afflict_nohints, 771},    {15, afflict_transparency, 732},
    };
    b.controltype = control_computer;
    uint32_t afflicted = 0;
    for (const Step &s : steps) {
        activatespecial(s.special, &a);
        // The expected bits build up over the steps, so this also catches a firing that drops an
        // earlier affliction.
        afflicted |= s.bit;
        EXPECT_EQ(b.afflicted, afflicted) << specialname[s.special];
        EXPECT_EQ(b.computer_accuracy, s.accuracy) << specialname[s.special];
    }
    EXPECT_EQ(a.afflicted, 0u);
    EXPECT_EQ(a.computer_accuracy, 1000);
}

TEST_F(FiringTest, AntidotesAreCountedPastTheFifthIcon) {
    // The strip shows at most five icons, but the count must go on to 7 or the later antidotes
    // would be lost.
    for (int k = 1; k <= 7; k++) {
        activatespecial(13, &a);
        EXPECT_EQ(a.antedotes, k);
    }
    EXPECT_EQ(b.antedotes, 0);
}

TEST_F(FiringTest, SwitchScreensSwapsPitsAndLiveSpecials) {
    for (int y = 15; y < 22; y++) fillrow(a, y, static_cast<uint8_t>(1 + y % 7));
    // Each pit holds a special block of its own, and the counters 0 and 777 have to travel with
    // the cells they belong to.
    at(a, 2, 15) = 40 + 4;
    a.special_counter = 0;
    b.special_counter = 777;
    at(b, 9, 21) = 40 + 11;
    at(b, 0, 20) = 5;
    // Afflictions, antidotes and timers belong to the player, not the pit, and must stay where
    // they are.
    a.afflicted = afflict_blindness;
    b.antedotes = 3;
    b.timer[0] = 100;
    b.ganimdata[9] = 2;
    // Both players are in the middle of an animation when the switch comes. These two leave the
    // cells as they are, so the copies taken next still describe the pits being swapped.
    start(a, antedotegridanimation, 100);
    start(b, freezedrygridanimation, 50);
    const PLAYER olda = a;
    const PLAYER oldb = b;

    activatespecial(6, &a);
    EXPECT_EQ(std::memcmp(a.spot, oldb.spot, 220), 0);
    EXPECT_EQ(std::memcmp(b.spot, olda.spot, 220), 0);
    EXPECT_EQ(a.special_counter, 777);
    EXPECT_EQ(b.special_counter, 0);
    EXPECT_EQ(a.afflicted, afflict_blindness);
    EXPECT_EQ(b.antedotes, 3);
    EXPECT_EQ(b.timer[0], 100);
    for (PLAYER *p : {&a, &b}) {
        EXPECT_EQ(p->gridanimation, freezedrygridanimation);
        // The redraw starts at the last cell, 10 * 22 - 1.
        EXPECT_EQ(p->ganimdata[0], 219);
        EXPECT_EQ(runtoend(*p), 74);
    }
    // Slot 9 selects the sound. The firing player gets 10, while the victim keeps the 2 it had
    // before.
    EXPECT_EQ(a.ganimdata[9], 10) << "the firing player's sweep is silent";
    EXPECT_EQ(b.ganimdata[9], 2);
    EXPECT_TRUE(outsideuntouched(a) && outsideuntouched(b));
}

TEST_F(FiringTest, FlipTurnsTheStackOverWithinItsHeight) {
    for (int y = 15; y < 22; y++) {
        // Every row has its own length and value, 1 in row 15 up to 7 in row 21, so a row that
        // lands in the wrong place is noticed.
        for (int x = 0; x <= y - 15; x++) at(b, x, y) = static_cast<uint8_t>(y - 14);
    }
    const PLAYER old = b;
    activatespecial(8, &a);
    // The stack is turned within rows 15 to 21. Turning the whole pit instead would move blocks up
    // to row 0.
    for (int y = 0; y < 15; y++) EXPECT_EQ(blocksin(b, y), 0);
    for (int y = 15; y < 22; y++) {
        // Rows 15 and 21 add up to 36, so row 15 now holds what was in row 21, and row 18 stays in
        // place.
        EXPECT_EQ(std::memcmp(&at(b, 0, y), &old.spot[(36 - y) * 10], 10), 0) << "row " << y;
    }
    EXPECT_EQ(b.gridanimation, freezedrygridanimation);
    EXPECT_EQ(b.ganimdata[9], 3);
}

TEST_F(FiringTest, FlipOfAnEmptyPitDoesNothing) {
    activatespecial(8, &a);
    EXPECT_EQ(blocks(b), 0);
    EXPECT_EQ(b.gridanimation, nullptr);
}

// Each special that reworks a pit installs its animation on the right
// player, after finishing the one that ran there.
TEST_F(FiringTest, SpecialsInstallTheirAnimations) {
    struct Case {
        int special;
        bool onself;
        GRIDANIMATION anim;
        int16_t data0, data1;
        int16_t sound; // ganimdata[9] of the target
    };
    // The values are those found right after firing, before the new animation has run. A sound of
    // 7 is the mark set below, so Shackle and Tower must leave slot 9 alone.
    const Case cases[] = {
        {2, false, staircasegridanimation, 0, 5, 1},
        {3, false, wallgridanimation, 21, 5, 1},
        {4, false, jumblegridanimation, 219, 0, 1},
        {9, false, freezedrygridanimation, 219, 0, 1},
        {14, false, bridgegridanimation, 999, 5, 1},
        {15, false, freezedrygridanimation, 219, 0, 2},
        {16, true, clearscreengridanimation, 15, 3, 10},
        {17, false, randomizegridanimation, 219, 0, 1},
        {20, false, shacklegridanimation, 0, 5, 7},
        {21, false, towergridanimation, 12, -1, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(specialname[c.special]);
        makeplayer(a, 0);
        makeplayer(b, 1);
        a.enemy = &b;
        PLAYER &target = c.onself ? a : b;
        // The target already has a wall under way, from row 21 upwards. Finished, it is ten rows
        // of nine blocks, which gives the 90 checked below; dropping it halfway would leave fewer.
        start(target, wallgridanimation, 21, 5);
        target.ganimdata[9] = 7;
        activatespecial(c.special, &a);
        EXPECT_EQ(blocks(target), 90) << "the old wall was finished first";
        EXPECT_EQ(target.gridanimation, c.anim);
        EXPECT_EQ(target.ganimdata[0], c.data0);
        // Slot 1 is not compared for these two animations, so the 0 in their table rows is not an
        // expected value.
        if (c.anim != jumblegridanimation && c.anim != freezedrygridanimation) {
            EXPECT_EQ(target.ganimdata[1], c.data1);
        }
        EXPECT_EQ(target.ganimdata[9], c.sound);
        // The result is -1 if the animation is still running after 100000 calls, so this proves
        // that each one ends.
        EXPECT_NE(runtoend(target), -1);
    }
}

TEST_F(FiringTest, EscalatorPicksEitherSide) {
    int sides[2] = {};
    for (int i = 0; i < 40; i++) {
        activatespecial(2, &a);
        // ASSERT is needed here because the value is used as an index on the next line.
        ASSERT_TRUE(b.ganimdata[2] == 0 || b.ganimdata[2] == 1);
        sides[b.ganimdata[2]]++;
    }
    EXPECT_GT(sides[0], 0);
    EXPECT_GT(sides[1], 0);
}

TEST_F(FiringTest, ZamOMaticStartsAndRestartsItsTimer) {
    // A leftover value shows that firing resets this slot.
    a.timer[3] = 9;
    activatespecial(7, &a);
    EXPECT_EQ(a.timer[0], 285);
    EXPECT_EQ(a.timer[3], 0);
    // A second firing starts the time again at 285. Adding to what was left would give 325.
    a.timer[0] = 40;
    activatespecial(7, &a);
    EXPECT_EQ(a.timer[0], 285);
    EXPECT_EQ(b.timer[0], 0);
}

TEST_F(FiringTest, NewBackgroundPicksOneOfTheLoadedSets) {
    numbackgrounds = 3;
    bool seen[3] = {};
    // Sixty draws are ample to meet all three sets, and the seed set in PitTest makes them the
    // same on every run.
    for (int i = 0; i < 60; i++) {
        activatespecial(12, &a);
        ASSERT_GE(b.background, 0);
        ASSERT_LT(b.background, 3);
        seen[b.background] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    EXPECT_EQ(a.background, 0);
}

// Without a victim only Slow Down, Antidote and Clear Screen act; every
// firing still uses up the live special and quiets the row clear.
TEST_F(FiringTest, WithoutAVictimOnlySelfSpecialsAct) {
    a.enemy = nullptr;
    // Runs past 21, the last special, so numbers without an effect are held to the same rule.
    for (int special = 0; special < 25; special++) {
        SCOPED_TRACE(special);
        makeplayer(a, 0);
        for (int y = 18; y < 22; y++) fillrow(a, y, 2);
        a.special_counter = 300;
        // The whole record is compared at the end. The branches below check the change a self
        // special makes and then undo it, so any other field that moved still shows up.
        PLAYER expected = a;
        expected.special_counter = 0;
        // 10 is the value that keeps the row clear silent.
        expected.ganimdata[9] = 10;
        activatespecial(special, &a);
        if (special == 1) {
            EXPECT_EQ(a.countmaster, 105);
            a.countmaster = a.countrate = 70;
        } else if (special == 13) {
            EXPECT_EQ(a.antedotes, 1);
            a.antedotes = 0;
        } else if (special == 16) {
            EXPECT_EQ(a.gridanimation, clearscreengridanimation);
            a.gridanimation = nullptr;
            a.ganimdata[0] = 0;
            a.ganimdata[1] = 0;
        }
        EXPECT_EQ(std::memcmp(&a, &expected, sizeof a), 0);
    }
}

TEST_F(FiringTest, NumbersPastTheLastSpecialDoNothing) {
    // Covers both signs just past the end and far beyond it. -32768 is the lowest 16-bit number
    // and has no positive partner in that range.
    for (int special : {22, 59, 1000, -22, -59, -32768}) {
        SCOPED_TRACE(special);
        makeplayer(a, 0);
        makeplayer(b, 1);
        a.enemy = &b;
        a.special_counter = 300;
        const PLAYER oldb = b;
        activatespecial(special, &a);
        EXPECT_EQ(std::memcmp(&b, &oldb, sizeof b), 0);
        // An ordinary firing uses up the live special even when its number has no effect. A
        // negative number counts as a bonus and leaves the 300 alone.
        EXPECT_EQ(a.special_counter, special < 0 ? 300 : 0);
        EXPECT_EQ(a.antedotes, 0);
        EXPECT_EQ(a.countmaster, 70);
    }
}

TEST(PickSpecial, EmptySupplyAndCertainAntidotes) {
    resetrecords();
    seedrandom(99);
    uint16_t none[60] = {};
    antedote_probability = 0;
    // An empty supply gives -1, so callers must check the result before using it as an index.
    for (int i = 0; i < 50; i++) EXPECT_EQ(pickspecial(none), -1);

    uint16_t supply[60];
    std::copy(specialgrid, specialgrid + 60, supply);
    // At 100 every draw is an antidote, taken before the supply is looked at. That is why the
    // supply must come out unchanged.
    antedote_probability = 100;
    for (int i = 0; i < 200; i++) EXPECT_EQ(pickspecial(supply), 13);
    EXPECT_TRUE(std::equal(supply, supply + 60, specialgrid)) << "antidotes cost no supply";
}

TEST(PickSpecial, DrawsFromTheSupplyAndUsesItUp) {
    resetrecords();
    seedrandom(7);
    antedote_probability = 0;
    uint16_t supply[60] = {};
    // Entry 37 is beyond the last special, yet it is drawn like the rest: the supply alone
    // decides, so its contents must be valid numbers.
    supply[37] = 3;
    supply[5] = 1;
    int got[60] = {};
    // Four draws match the 3 + 1 items in the supply. The order is random but the totals are
    // exact, and a fifth draw finds nothing.
    for (int i = 0; i < 4; i++) {
        const int s = pickspecial(supply);
        ASSERT_TRUE(s == 37 || s == 5) << s;
        got[s]++;
    }
    EXPECT_EQ(got[37], 3);
    EXPECT_EQ(got[5], 1);
    EXPECT_EQ(pickspecial(supply), -1);
}

TEST(PickSpecial, DefaultSupplyFavoursAntidotesAndTheLowNumbers) {
    resetrecords();
    seedrandom(2024);
    uint16_t supply[60];
    std::copy(specialgrid, specialgrid + 60, supply);
    // With this many draws the spread of the largest share is about 0.0007, so a tolerance of
    // 0.0015 is met while a real shift in the odds is not.
    constexpr int draws = 400000;
    std::array<int, 60> got{};
    for (int i = 0; i < draws; i++) {
        const int s = pickspecial(supply);
        // A supply that ran out during the draws would return -1 and stop the test here, before it
        // is used as an index.
        ASSERT_GE(s, 0);
        ASSERT_LT(s, 22);
        got[s]++;
    }
    for (int s = 0; s < 22; s++) {
        const double share = static_cast<double>(got[s]) / draws;
        // The shares are rounded: 0.286 + 15 * 0.036 + 6 * 0.028 = 0.994. The missing 0.006,
        // spread over 22 specials, is well inside the tolerance.
        const double expected = s == 13 ? 0.286 : s < 16 ? 0.036 : 0.028;
        EXPECT_NEAR(share, expected, 0.0015) << specialname[s];
    }
}

} // namespace
