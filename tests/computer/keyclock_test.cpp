// The computer's presses through the game segment's key clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "computer/computer.h"
#include "engine/gameseg.h"
#include "engine/playgame.h"
#include "engine/random.h"
#include "pit.h"
#include "support/players.h"

namespace {

class KeyClock : public ::testing::Test {
  protected:
    // A start speed of 30000 keeps gravity out of the way during these short runs, so what moves
    // the piece is the key clock.
    void SetUp() override {
        testplayers::resetengine(3);
        startspeed = 30000;
        // Only O pieces: turning them never collides.
        std::fill(std::begin(pprob), std::end(pprob), 0);
        std::fill(std::begin(repeatprob), std::end(repeatprob), 0);
        pprob[7] = 10;
    }
    void TearDown() override { resetrecords(); }

    // A player in slot 0 with the codes a computer gets in a game.
    PLAYER *seat(std::unique_ptr<PLAYER> &p) {
        // Each action gets a code of its own. The code is also the index in charbuffer where a
        // waiting press can be seen.
        for (int j = 0; j < numactions; j++) p->pkey[j] = static_cast<int16_t>(120 + j);
        playerinit(p.get());
        person[0] = p.get();
        return p.get();
    }
};

TEST_F(KeyClock, TicksEvery600BySpeedFrames) {
    struct Case {
        int speed, period;
    };
    // The period is 600 / speed in whole frames: 600 / 80 is 7.5 and becomes 7.
    const Case cases[] = {{80, 7}, {100, 6}, {10, 60}};
    for (const Case &c : cases) {
        // A clock without thinking: the presses are ours to plan.
        auto owner = makecomputer(0, 7);
        // As a human player the piece gets no plan from the computer, which would replace the
        // rotations set below.
        owner->controltype = control_human;
        PLAYER *p = seat(owner);
        // Counting starts at -1, so the first tick comes one frame early: with a period of 7 the
        // turns fall in frames 6, 13, 20 and 27.
        p->computer_counter = -1;
        p->computer_speed = static_cast<int16_t>(c.speed);
        // More turns than the run can use up, so every key tick has one to press and shows as a
        // change of rotation.
        p->computer_rotations = 1000;

        std::vector<int> turns;
        for (int frame = 1; frame <= 4 * c.period; frame++) {
            uint8_t before = p->active.rotation;
            gamesegment();
            // Frame 1 deals the piece, so a change of rotation there is not a press.
            if (frame > 1 && p->active.rotation != before) turns.push_back(frame);
        }
        std::vector<int> expected;
        for (int frame = c.period - 1; frame <= 4 * c.period; frame += c.period)
            expected.push_back(frame);
        EXPECT_EQ(turns, expected) << "speed " << c.speed;
        resetgamesegment();
    }
}

TEST_F(KeyClock, AfflictedComputerTakesItsAntidoteAndStillMoves) {
    for (int level : {9, 10}) { // level 9 and Master
        SCOPED_TRACE(level);
        // The fixture ran this once for the whole test; the second level needs an engine without
        // traces of the first.
        SetUp();
        auto owner = makecomputer(level, 7);
        PLAYER *p = seat(owner);
        drawrows(p->spot, {"..XXXXXXXX", "..XXXXXXXX"}); // the O belongs at the far left
        p->afflicted = afflict_freezedried;
        p->antedotes = 2;
        p->computer_accuracy = 400;

        gamesegment(); // deals the piece
        int frame = 1;
        int px = 0;
        // Runs until the first sideways move. The limit of 20 frames ends the loop if the computer
        // never moves.
        do {
            px = p->px;
            gamesegment();
            frame++;
        } while (p->px == px && frame < 20);
        ASSERT_EQ(frame, 5) << "first key tick of a period of 6, counted from -1";
        EXPECT_EQ(p->px, px - 1) << "the move press is served first";
        // Both presses are due at the same tick. The antidote's stays in charbuffer, and the count
        // is still 2 until the next frame uses it.
        EXPECT_EQ(charbuffer[p->pkey[act_antedote]], 1) << "the antidote press waits one frame";
        EXPECT_EQ(p->antedotes, 2);

        gamesegment();
        EXPECT_EQ(p->antedotes, 1);
        EXPECT_EQ(p->afflicted, 0u);
        // Taking the antidote ends the affliction and also brings the accuracy back from 400 to
        // 1000.
        EXPECT_EQ(p->computer_accuracy, 1000);
        EXPECT_EQ(charbuffer[p->pkey[act_antedote]], 0);
        resetgamesegment();
    }
}

TEST_F(KeyClock, ComputerPlaysItsPlanAndDrops) {
    auto owner = makecomputer(9, 7);
    PLAYER *p = seat(owner);
    drawrows(p->spot, {"..XXXXXXXX", "..XXXXXXXX"});
    int frames = 0;
    // The O fits the two empty columns and completes both rows, so rows goes from 0 to 2 in one
    // landing. The frame limit stops the loop if the piece is never dropped.
    while (p->rows == 0 && frames < 200) {
        gamesegment();
        frames++;
    }
    EXPECT_EQ(p->rows, 2) << "the O fills the well and clears both rows";
    EXPECT_LT(frames, 200) << "dropped by its key clock, long before gravity";
    // The drawn rows held the only other blocks, so a clean landing leaves the pit empty.
    EXPECT_EQ(countblocks(p->spot), 0);
}

} // namespace
