// The search over candidates, plan watching, drop timing and retargeting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "computer/computer.h"
#include "engine/random.h"
#include "pit.h"

namespace {

// Resets the records and seeds the generator with 1, so that the accuracy draws repeat from run to
// run. The two helpers run a search to its end and stand in for the key presses.
class Search : public ::testing::Test {
  protected:
    void SetUp() override {
        resetrecords();
        seedrandom(1);
    }
    void TearDown() override { resetrecords(); }

    // Frames of cogitate until the search completes.
    static int searchframes(PLAYER *p) {
        // Phase 3 marks a finished search. The limit of 1000 is far above the slowest tabled case
        // of 200 frames, and the -1 after it fails the caller's comparison instead of looping
        // forever.
        for (int frame = 1; frame <= 1000; frame++) {
            cogitate(p);
            if (p->brain.phase == 3) return frame;
        }
        return -1;
    }

    // The key clock's part: the piece reaches the plan's column.
    static void arrive(PLAYER *p) {
        p->px = p->computer_translation;
        // Each pending rotation takes one off the rotation modulo 4, which is what + 3 and & 3 do:
        // 0 becomes 3, then 2.
        for (; p->computer_rotations > 0; p->computer_rotations--) {
            p->active.rotation = static_cast<uint8_t>((p->active.rotation + 3) & 3);
        }
        // 1 reports the arrival; the next cogitate then decides whether the plan shifts and leaves
        // 2.
        p->computer_inposition = 1;
    }
};

TEST_F(Search, LevelTablesPaceTheSearch) {
    struct Case {
        int smarts;
        uint8_t type;
        int frames;
    };
    // 10 columns by 1, 2 or 4 turns; levels think 1 every 20 frames to 16 a frame.
    const Case cases[] = {{0, 7, 200}, {4, 1, 80}, {6, 4, 40}, {7, 4, 10}, {8, 4, 5}, {9, 4, 3}};
    // Frames are candidates over the level's pace: 10 at one each 20 frames make 200, 40 at 4 a
    // frame make 10, and 40 at 16 a frame need 2.5, so the third frame ends the search.
    for (const Case &c : cases) {
        auto p = makecomputer(c.smarts, c.type);
        EXPECT_EQ(searchframes(p.get()), c.frames) << "level " << c.smarts;
        EXPECT_EQ(p->brain.gx, -2);
        EXPECT_EQ(p->brain.grot, 0);
        EXPECT_LT(p->computer_droptime, 10000) << "drop timed when the search ends";
    }
}

TEST_F(Search, TiesKeepTheFirstCandidate) {
    auto p = makecomputer(9, 7); // every O placement on an empty pit scores 980
    // All 10 candidates of an O fit in one frame at level 9, so a single cogitate runs the whole
    // search; the later O tests rely on that.
    ASSERT_EQ(searchframes(p.get()), 1);
    EXPECT_EQ(p->brain.bestmovescore, 980);
    EXPECT_EQ(p->brain.bestmovex, -1) << "-2 puts the O through the wall";
    EXPECT_EQ(p->brain.bestmoverot, 0);
    EXPECT_EQ(p->computer_translation, -1);
    EXPECT_EQ(p->computer_rotations, 0);
}

TEST_F(Search, PlanFollowsTheBestCandidateWhileSearching) {
    auto p = makecomputer(9, 1);
    drawrows(p->spot, {"XXXXXX.XXX", "XXXXXX.XXX", "XXXXXX.XXX", "XXXXXX.XXX"});
    ASSERT_EQ(searchframes(p.get()), 2);
    EXPECT_EQ(p->brain.bestmovex, 4) << "vertical I into the well at column 6";
    EXPECT_EQ(p->brain.bestmoverot, 0);
    EXPECT_EQ(p->brain.rowscleared, 4);
    EXPECT_EQ(p->brain.bestmovelow, 21);
    EXPECT_EQ(p->computer_translation, 4);
    EXPECT_EQ(p->computer_droptime, 2) << "a four-row clear drops at once";
}

TEST_F(Search, AccuracyDecidesHowOftenThePlanShifts) {
    struct Case {
        int accuracy;
        int low, high; // shifted placements out of 2000
    };
    const Case cases[] = {{1000, 0, 0}, {999, 0, 0}, {500, 900, 1100}};
    for (const Case &c : cases) {
        int shifted = 0;
        // The generator runs on from trial to trial; seeding it here would repeat one draw 2000
        // times. At accuracy 500 about 1000 shifts are due, with a standard deviation near 22, so
        // a band of 100 either way is ample.
        for (int trial = 0; trial < 2000; trial++) {
            auto p = makecomputer(9, 7);
            p->computer_accuracy = static_cast<int16_t>(c.accuracy);
            searchframes(p.get());
            arrive(p.get());
            int planned = p->computer_translation;
            cogitate(p.get());
            EXPECT_EQ(p->computer_inposition, 2);
            if (p->computer_translation != planned) {
                EXPECT_EQ(std::abs(p->computer_translation - planned), 1);
                EXPECT_EQ(p->brain.bestmovex, p->computer_translation);
                shifted++;
            }
        }
        EXPECT_GE(shifted, c.low) << "accuracy " << c.accuracy;
        EXPECT_LE(shifted, c.high) << "accuracy " << c.accuracy;
    }
}

TEST_F(Search, ShiftedMoveWithTheSameRowsBecomesThePlan) {
    // From -1 on an empty pit only the shift to 0 is possible; find a seed
    // that draws it.
    for (uint32_t seed = 1; seed < 100; seed++) {
        seedrandom(seed);
        auto p = makecomputer(9, 7);
        p->computer_accuracy = -1;
        searchframes(p.get());
        arrive(p.get());
        cogitate(p.get());
        if (p->computer_translation != 0) continue;
        EXPECT_EQ(p->brain.phase, 3);
        EXPECT_EQ(p->brain.cscore, 980);
        EXPECT_EQ(p->computer_droptime, 10);

        // The piece reaches the shifted column and the plan still holds.
        p->px = 0;
        cogitate(p.get());
        EXPECT_EQ(p->brain.phase, 3);
        return;
    }
    FAIL() << "no seed shifted the plan to the right";
}

TEST_F(Search, ShiftedMoveWithFewerRowsStartsANewSearch) {
    auto p = makecomputer(9, 7);
    drawrows(p->spot, {"XXXX..XXXX", "XXXX..XXXX"});
    searchframes(p.get());
    // An O has its cells in columns 1 and 2 of its box, so translation 3 puts it into columns 4
    // and 5 and fills both rows. One column to either side it rests on the stack and fills none.
    ASSERT_EQ(p->brain.rowscleared, 2);
    arrive(p.get());
    p->computer_accuracy = -1;
    cogitate(p.get());
    EXPECT_NE(p->computer_translation, 3);
    EXPECT_EQ(p->brain.phase, 0);

    cogitate(p.get());
    EXPECT_EQ(p->brain.rowscleared, 2);
    EXPECT_EQ(p->brain.phase, 3) << "the new search finds the well again";
    EXPECT_EQ(p->computer_translation, 3);
}

TEST_F(Search, PitChangingUnderTheWaitingPlanStartsANewSearch) {
    auto p = makecomputer(9, 7);
    searchframes(p.get());
    arrive(p.get());
    cogitate(p.get());
    ASSERT_EQ(p->brain.phase, 3);
    ASSERT_EQ(p->brain.cscore, 980);

    // The piece waits at -1, over columns 0 and 1, so a block in column 0 raises its landing by
    // one row and the score no longer matches the plan's 980.
    drawrows(p->spot, {"X........."}); // junk under the waiting piece
    cogitate(p.get());
    EXPECT_EQ(p->brain.phase, 0);
}

TEST_F(Search, PieceWellDownTheStackIsDroppedSoon) {
    auto p = makecomputer(9, 7); // below row 22 / 3 + 10 - 9 = 8 the drop comes in 2 ticks
    searchframes(p.get());
    arrive(p.get());
    cogitate(p.get());
    ASSERT_EQ(p->computer_droptime, 10);
    // The limit itself still waits: py 8 keeps 10, and 9 is the first row that shortens the time
    // to 2.
    p->py = 8;
    cogitate(p.get());
    EXPECT_EQ(p->computer_droptime, 10);
    p->py = 9;
    cogitate(p.get());
    EXPECT_EQ(p->computer_droptime, 2);
}

TEST_F(Search, DropTimingByPlan) {
    struct Case {
        const char *what;
        int smarts, rows, special, low, timer, win, old;
        int victimblocks; // -1: no victim
        int droptime, justhosed;
    };
    // The limits for low are strict: 22 / 2 = 11, or 22 / 3 = 7 with a clear, still gives 10, and
    // one less gives 2. A switch onto a fuller victim raises the old time from 2 to 1000, the one
    // case here that lengthens it.
    const Case cases[] = {
        {"plain low placement", 5, 0, 0, 20, 0, 0, 10000, -1, 10, 0},
        {"stack above half", 5, 0, 0, 10, 0, 0, 10000, -1, 2, 0},
        {"clearing above half", 5, 1, 0, 10, 0, 0, 10000, -1, 10, 0},
        {"clearing above a third", 5, 1, 0, 6, 0, 0, 10000, -1, 2, 0},
        {"stack at half exactly", 5, 0, 0, 11, 0, 0, 10000, -1, 10, 0},
        {"clearing at a third exactly", 5, 1, 0, 7, 0, 0, 10000, -1, 10, 0},
        {"level 8 leaves a clear to gravity", 8, 1, 0, 20, 0, 0, 10000, -1, 1000, 0},
        {"level 7 does not", 7, 1, 0, 20, 0, 0, 10000, -1, 10, 0},
        {"four rows drop at once", 8, 4, 0, 20, 0, 0, 10000, -1, 2, 0},
        {"special row, level 4", 4, 1, 41, 20, 0, 0, 10000, -1, 2, 1},
        {"special row, level 3", 3, 1, 41, 20, 0, 0, 10000, -1, 10, 1},
        {"own timer, level 3", 3, 0, 0, 20, 30, 0, 10000, -1, 2, 0},
        {"own timer, level 2", 2, 0, 0, 20, 30, 0, 10000, -1, 10, 0},
        {"winner", 0, 0, 0, 20, 0, 1, 10000, -1, 2, 0},
        {"switch screens, victim fuller", 5, 1, 46, 20, 0, 0, 2, 50, 1000, 1},
        {"switch screens, victim emptier", 5, 1, 46, 20, 0, 0, 10000, 5, 2, 1},
        {"switch screens, no victim", 5, 1, 46, 20, 0, 0, 10000, -1, 2, 1},
        {"timing only shortens", 5, 0, 0, 20, 0, 0, 4, -1, 4, 0},
    };
    for (const Case &c : cases) {
        auto p = makecomputer(c.smarts, 7);
        auto victim = makecomputer(0, 7);
        drawrows(p->spot, {"XXXXXXXXX.", "XXXXXXXXX."}); // 18 blocks
        // Blocks are set backwards from the last cell, 22 * 10 - 1 = 219. 50 are more than the
        // player's own 18 and 5 are fewer; -1 places none.
        for (int k = 0; k < c.victimblocks; k++) victim->spot[219 - k] = 1;
        if (c.victimblocks >= 0) p->enemy = victim.get();
        p->brain.rowscleared = static_cast<int16_t>(c.rows);
        p->brain.movespecial = static_cast<int16_t>(c.special);
        p->brain.bestmovelow = static_cast<int16_t>(c.low);
        p->timer[0] = static_cast<int16_t>(c.timer);
        p->win = static_cast<int16_t>(c.win);
        p->computer_droptime = static_cast<int16_t>(c.old);
        // thinkharder has no argument and works on the player named to thinkfor, so this call must
        // come first.
        thinkfor(p.get());
        thinkharder();
        EXPECT_EQ(p->computer_droptime, c.droptime) << c.what;
        EXPECT_EQ(p->computer_justhosed, c.justhosed) << c.what;
    }
}

TEST_F(Search, RetargetingLooksOnlyAtEarlierLiveSlots) {
    struct Case {
        const char *what;
        int slot, smarts;
        int blocks[4]; // -1: empty slot; -2: dead player
        int victim;    // slot of the new victim; -1: unchanged
    };
    const Case cases[] = {
        {"slot 0 stops at itself", 0, 9, {0, 30, 1, 2}, -1},
        {"slot 2 takes the emptier of 0 and 1", 2, 9, {30, 12, 0, 0}, 1},
        {"ties keep the earlier slot", 2, 9, {12, 12, 0, 0}, 0},
        {"a dead slot ends the scan", 3, 9, {30, -2, 1, 0}, 0},
        {"an empty slot ends the scan", 2, 9, {-1, 5, 0, 0}, -1},
        {"level 4 does not retarget", 2, 4, {30, 12, 0, 0}, -1},
    };
    for (const Case &c : cases) {
        std::unique_ptr<PLAYER> players[4];
        for (int i = 0; i < 4; i++) {
            // A skipped slot stays null in person. For -2 the block loop runs no times, so the
            // dead player's pit is empty and would win on blocks if the scan did not stop there.
            if (c.blocks[i] == -1) continue;
            players[i] = makecomputer(c.smarts, 7);
            if (c.blocks[i] == -2) players[i]->alive = 0;
            for (int k = 0; k < c.blocks[i]; k++) players[i]->spot[219 - k] = 1;
            person[i] = players[i].get();
        }
        PLAYER *me = person[c.slot];
        me->enemy = nullptr;
        // 2 is what sets the retargeting off; it is back at 0 afterwards even when no victim was
        // taken.
        me->computer_justhosed = 2;
        cogitate(me);
        EXPECT_EQ(me->enemy, c.victim < 0 ? nullptr : person[c.victim]) << c.what;
        EXPECT_EQ(me->computer_justhosed, 0) << c.what;
        // person holds plain pointers, and players frees its records at the end of this pass.
        // Clearing also keeps a slot left empty by the next case from showing an old player.
        std::fill(std::begin(person), std::end(person), nullptr);
    }
}

TEST_F(Search, MissingPlayerIsIgnored) {
    cogitate(nullptr);
    auto p = makecomputer(9, 7);
    EXPECT_EQ(searchframes(p.get()), 1) << "the next player is served normally";
}

} // namespace
