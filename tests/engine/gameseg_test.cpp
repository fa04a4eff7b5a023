/*
 * Plays rounds frame by frame through gamesegment and checks what each frame leaves in the player
 * records, the pits, the press counters of charbuffer and the global settings. A typical test lets
 * a first frame deal the pieces, then overwrites the state it cares about, adds presses and runs
 * on. gamesegment returns 0 once the round is over and otherwise, unless paused, the number of
 * players that were alive when their turn began. The globals outlive a test, so the fixture resets
 * the engine first, and many case loops reset it again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "audio/mod.h"
#include "audio/s3m.h"
#include "audio/timer.h"
#include "engine/score.h"
#include "io/frameclock.h"
#include "io/kbd.h"
#include "pc/machine.h"
#include "specials/animations.h"
#include "support/players.h"

using namespace testplayers;

namespace {

class GameSegment : public ::testing::Test {
  protected:
    void SetUp() override { resetengine(7); }
    void TearDown() override { clearpictures(); }

    // Puts a fresh piece at a place and keeps gravity away for a while.
    static void place(PLAYER *p, int type, int rotation, int px, int py, int count = 500) {
        generatepiece(&p->active, static_cast<uint8_t>(type));
        p->active.rotation = static_cast<uint8_t>(rotation);
        p->px = static_cast<int16_t>(px);
        p->py = static_cast<int16_t>(py);
        p->count = static_cast<int16_t>(count);
    }
    // Without the test of p, a null victim would match the first empty slot of person, which is
    // null as well, instead of giving -1.
    static int slotof(PLAYER *p) {
        for (int j = 0; j < 4; j++)
            if (p && person[j] == p) return j;
        return -1;
    }
};

TEST_F(GameSegment, FirstFrameDealsAPieceAtTheTop) {
    setupround({{0, control_human}});
    EXPECT_EQ(gamesegment(), 1);
    PLAYER *p = person[0];
    EXPECT_GE(p->active.type, 1);
    EXPECT_LE(p->active.type, 7);
    EXPECT_GE(p->buffer.type, 1);
    EXPECT_LE(p->buffer.type, 7);
    EXPECT_GE(p->px, 1);
    EXPECT_LE(p->px, 4);
    EXPECT_EQ(p->py, -2);
    EXPECT_EQ(p->fallstart, grid_height);
    // The piece enters with a count of startspeed and the same frame already takes one off, so
    // gravity first acts startspeed - 1 frames later.
    EXPECT_EQ(p->count, startspeed - 1);
    EXPECT_EQ(current_frame, 1u);
    // Alone in the round: no victim, and the winner from the first frame.
    EXPECT_EQ(p->enemy, nullptr);
    EXPECT_EQ(p->win, 1);
}

TEST_F(GameSegment, GravityMovesThePieceOneRowPerPeriod) {
    setupround({{0, control_human}});
    gamesegment();
    PLAYER *p = person[0];
    // With a startspeed of 70 the first frame leaves 69, these 68 frames leave 1, and the frame
    // after them reaches 0, moves the piece and loads 70 again.
    for (int f = 1; f < startspeed - 1; f++) gamesegment();
    EXPECT_EQ(p->py, -2);
    gamesegment();
    EXPECT_EQ(p->py, -1);
    EXPECT_EQ(p->count, startspeed);
}

TEST_F(GameSegment, DownAndDropTogetherServeOnlyDown) {
    setupround({{0, control_human}});
    press(keyof(0, act_down));
    press(keyof(0, act_drop));
    gamesegment();
    PLAYER *p = person[0];
    // One control is served a frame and down comes before drop, so the drop press stays in
    // charbuffer until the second frame.
    EXPECT_EQ(p->py, -1);
    EXPECT_EQ(p->fallstart, grid_height);
    EXPECT_EQ(charbuffer[keyof(0, act_drop)], 1);
    gamesegment();
    // fallstart notes the row where the drop began, here -1, for the bonus at the lock;
    // grid_height stands for no drop yet. The piece does not fall in this frame, as the third one
    // ends at row 0.
    EXPECT_EQ(p->fallstart, -1);
    EXPECT_EQ(p->countrate, 1);
    EXPECT_EQ(charbuffer[keyof(0, act_drop)], 0);
    gamesegment();
    EXPECT_EQ(p->py, 0); // falls one row a frame now
}

TEST_F(GameSegment, EachControlMovesThePiece) {
    setupround({{0, control_human}});
    gamesegment();
    PLAYER *p = person[0];
    struct Case {
        int control, dx, dy, rotation;
    };
    const Case cases[] = {{act_left, -1, 0, 0},
                          {act_right, 1, 0, 0},
                          {act_down, 0, 1, 0},
                          {act_rotateleft, 0, 0, 3},
                          {act_rotateright, 0, 0, 1}};
    for (const Case &c : cases) {
        place(p, 6, 0, 3, 5);
        press(keyof(0, c.control));
        gamesegment();
        EXPECT_EQ(p->px, 3 + c.dx) << c.control;
        EXPECT_EQ(p->py, 5 + c.dy) << c.control;
        EXPECT_EQ(p->active.rotation, c.rotation) << c.control;
    }
}

TEST_F(GameSegment, BlockedMovesAreUndoneCompletely) {
    setupround({{0, control_human}});
    gamesegment();
    PLAYER *p = person[0];
    fillrows(p, {"**********"});
    struct Case {
        int control, type, rotation, px, py;
        const char *what;
    };
    const Case cases[] = {
        {act_left, 1, 0, -2, 5, "left into the wall"},
        {act_right, 1, 1, 6, 5, "right into the wall"},
        {act_down, 7, 0, 0, 18, "down onto the floor blocks"},
        {act_rotateright, 1, 0, -2, 5, "rotation into the wall"},
        {act_rotateleft, 1, 0, 7, 5, "rotation out past the right wall"},
    };
    for (const Case &c : cases) {
        place(p, c.type, c.rotation, c.px, c.py);
        // 99 is a column no piece can have. A blocked move must set the plan back to the piece's
        // real column, and this holds for blocked turns and downs too.
        p->computer_translation = 99;
        press(keyof(0, c.control));
        gamesegment();
        EXPECT_EQ(p->px, c.px) << c.what;
        EXPECT_EQ(p->py, c.py) << c.what;
        EXPECT_EQ(p->active.rotation, c.rotation) << c.what;
        EXPECT_EQ(p->computer_translation, c.px) << c.what;
        EXPECT_EQ(charbuffer[keyof(0, c.control)], 0) << c.what;
    }
}

TEST_F(GameSegment, PressesQueueOnePerFrame) {
    setupround({{0, control_human}});
    gamesegment();
    PLAYER *p = person[0];
    place(p, 7, 0, 4, 5);
    press(keyof(0, act_right), 3);
    gamesegment();
    EXPECT_EQ(p->px, 5);
    gamesegment();
    gamesegment();
    EXPECT_EQ(p->px, 7);
}

// Players 1 and 3 hold their Right keys at once, through the keyboard
// handler, on the keyboard's repeat for games, one frame each 10 ms.
TEST_F(GameSegment, HeldKeysSlideEveryPlayersPieceAtTheRepeatRate) {
    resetkbd();
    pc::set_key_repeat(pc::KeyRepeat::Game);
    startkeyboard();
    setupround({{0, control_human}, {2, control_human}});
    gamesegment();
    PLAYER *players[2] = {person[0], person[2]};
    for (PLAYER *p : players) place(p, 7, 0, 0, 5, 5000);
    const auto right1 = static_cast<uint8_t>(keyof(0, act_right));
    const auto right3 = static_cast<uint8_t>(keyof(2, act_right));
    const std::vector<std::pair<int, uint8_t>> keys = {
        {0, right1},   {100, right3},         {400, right3 | 0x80}, // 3 let go mid-slide
        {700, right3}, {1500, right1 | 0x80}, {1500, right3 | 0x80}};
    std::vector<int> moved[2]; // frame times (ms) at which each piece moved
    for (int t = 0; t < 1600; t += 10) {
        for (auto [at, byte] : keys)
            if (at == t) pc::feed_keyboard(byte);
        int before[2] = {players[0]->px, players[1]->px};
        // Lets 10 ms pass on the pc clock before the frame, so that the key bytes and the repeat
        // can take effect. A move is noted under t, the start of that wait.
        for (uint64_t end = pc::now() + pc::pit_hz / 100; pc::now() < end;) pc::idle();
        gamesegment();
        for (int i = 0; i < 2; i++)
            if (players[i]->px != before[i]) moved[i].push_back(t);
    }
    stopkeyboard();

    for (int i = 0; i < 2; i++) {
        PLAYER *p = players[i];
        EXPECT_NE(collisioncheck(p->px + 1, p->py, &p->active, p->spot), 0)
            << "not at the wall " << i;
        EXPECT_EQ(p->px, static_cast<int>(moved[i].size())) << i; // one column a move, from 0
    }
    // Each moved on its own press, then after 250 ms every 33.3 ms.
    auto repeats = [](const std::vector<int> &t, size_t from, size_t to, int pressed) {
        // Moves can only show on 10 ms frames, so a 33.3 ms repeat appears as gaps of 30 or 40,
        // and the tolerance is one frame. The press itself is the entry before from.
        ASSERT_LT(to, t.size());
        EXPECT_NEAR(t[from] - pressed, 250, 10);
        for (size_t k = from + 1; k <= to; k++) EXPECT_NEAR(t[k] - t[k - 1], 33.3, 10) << k;
    };
    repeats(moved[0], 1, moved[0].size() - 1, 0);
    // Player 3 moves at 100, about 350 and 383, is let go at 400, and starts over at 700 with a
    // new 250 ms delay, then goes on near 950, 983 and 1017 to the wall at px 7: seven moves.
    ASSERT_GE(moved[1].size(), 5u);
    EXPECT_EQ(moved[1][0], 100);
    repeats(moved[1], 1, 2, 100);
    EXPECT_EQ(moved[1][3], 700); // nothing while let go
    repeats(moved[1], 4, moved[1].size() - 1, 700);
    EXPECT_GE(moved[0].back(), 400); // player 1 slid on meanwhile
}

TEST_F(GameSegment, CrossedControlsMirrorHumansOnly) {
    struct Case {
        char type;
        int pressed, dx, rotation;
    };
    const Case cases[] = {
        {control_human, act_left, 1, 0},       {control_human, act_right, -1, 0},
        {control_human, act_rotateleft, 0, 1}, {control_human, act_rotateright, 0, 3},
        {control_computer, act_left, -1, 0},   {control_computer, act_rotateright, 0, 1}};
    for (const Case &c : cases) {
        resetengine(7);
        setupround({{0, c.type}});
        gamesegment();
        PLAYER *p = person[0];
        p->computer_counter = 0; // no key clock presses of its own
        p->afflicted = afflict_crazyivan;
        place(p, 6, 0, 3, 5);
        press(p->pkey[c.pressed]);
        gamesegment();
        EXPECT_EQ(p->px, 3 + c.dx) << c.type << c.pressed;
        EXPECT_EQ(p->active.rotation, c.rotation) << c.type << c.pressed;
    }
}

// With several presses waiting, the first rule that finds one mirrors it:
// left, then right, then rotate right, then rotate left. The frame then
// serves the first waiting control.
TEST_F(GameSegment, CrossedControlsMirrorInRuleOrder) {
    const int controls[4] = {act_left, act_right, act_rotateleft, act_rotateright};
    const struct Case {
        std::vector<int> waiting; // left, right, rotate left, rotate right
        std::vector<int> after;
    } cases[] = {
        {{1, 1, 0, 0}, {0, 1, 0, 0}},
        {{0, 1, 0, 1}, {0, 0, 0, 1}},
        {{0, 0, 1, 1}, {0, 0, 1, 0}},
        {{1, 0, 0, 1}, {0, 0, 0, 1}},
    };
    for (const Case &c : cases) {
        resetengine(7);
        setupround({{0, control_human}});
        gamesegment();
        PLAYER *p = person[0];
        p->afflicted = afflict_crazyivan;
        place(p, 6, 0, 3, 5);
        // With left and right once each, left is mirrored first: right then holds 2, and serving
        // one leaves 1. With right and rotate right, right becomes a left press, which is served,
        // and the rotation stays waiting unmirrored.
        for (int k = 0; k < 4; k++) press(p->pkey[controls[k]], c.waiting[k]);
        gamesegment();
        std::vector<int> after;
        for (int k = 0; k < 4; k++) after.push_back(charbuffer[p->pkey[controls[k]]]);
        EXPECT_EQ(after, c.after) << c.waiting[0] << c.waiting[1] << c.waiting[2] << c.waiting[3];
    }
}

// A lock clearing n rows of the bottom four, the I piece standing in the
// gap of column 9.
void preparelock(PLAYER *p, int rows) {
    // A full row lacks only column 9, while an open one has a single block and stays after the
    // lock. The conditions fill from the bottom, so rows 2 makes the two lowest rows full.
    const char *full = "*********.";
    const char *open = "*.........";
    fillrows(p, {rows >= 4 ? full : open, rows >= 3 ? full : open, rows >= 2 ? full : open,
                 rows >= 1 ? full : open});
    generatepiece(&p->active, 1);
    p->px = 7;
    p->py = 17;
    p->count = 1;
}

TEST_F(GameSegment, LockScoresRowsAndDropBonus) {
    struct Case {
        int rows, fallstart;
        int32_t score;
    };
    // Rows score 1000 times their square: 4 give 16000. The drop bonus is the square of the rows
    // fallen plus one: from 10 to 17 that is 8 * 8 = 64, from -2 it is 20 * 20 = 400. A fallstart
    // of 22 means no drop and adds 1.
    const Case cases[] = {{0, 22, 1},     {1, 22, 1001},      {2, 22, 4001},  {3, 22, 9001},
                          {4, 22, 16001}, {1, 10, 1000 + 64}, {4, 17, 16001}, {0, -2, 400}};
    for (const Case &c : cases) {
        resetengine(7);
        setupround({{0, control_human}});
        gamesegment();
        PLAYER *p = person[0];
        preparelock(p, c.rows);
        p->fallstart = static_cast<int16_t>(c.fallstart);
        // 1 is the rate of a dropped piece. The lock has to bring back countmaster, or the next
        // piece would fall a row a frame.
        p->countrate = 1;
        gamesegment();
        EXPECT_EQ(p->active.type, 255) << c.rows;
        EXPECT_EQ(getscore(p), c.score) << c.rows << " rows from " << c.fallstart;
        EXPECT_EQ(p->rows, c.rows);
        EXPECT_EQ(p->countrate, p->countmaster);
        // Four cells written, 4 - rows of the prepared rows left with one block
        // each, and the I cells of the cleared rows removed with them.
        EXPECT_EQ(gridhaspieces(p), (4 - c.rows) * 2);
    }
}

TEST_F(GameSegment, FourRowsFireThePitSpecialAndTheBonus) {
    tetrisspecial = 13;
    setupround({{0, control_human}});
    gamesegment();
    PLAYER *p = person[0];
    preparelock(p, 4);
    // 53 is 40 + 13, the same special as the four-row bonus, placed in a row that clears; each of
    // the two adds an antidote.
    p->spot[20 * grid_width + 4] = 53;
    gamesegment();
    EXPECT_EQ(p->rows, 4);
    EXPECT_EQ(p->antedotes, 2);
}

TEST_F(GameSegment, NextPieceEntersOnTheFollowingFrame) {
    setupround({{0, control_human}});
    gamesegment();
    PLAYER *p = person[0];
    // Read before the lock, because the next deal brings this buffered piece into play. The type
    // 255 in the frame between marks that no piece is active.
    uint8_t next = p->buffer.type;
    preparelock(p, 1);
    gamesegment();
    EXPECT_EQ(p->active.type, 255);
    gamesegment();
    EXPECT_EQ(p->active.type, next);
    EXPECT_EQ(p->py, -2);
}

TEST_F(GameSegment, BlockedFirstPositionEndsThePlayerUnwritten) {
    setupround({{0, control_human}});
    PLAYER *p = person[0];
    // Every piece has a cell on row 0 when it enters.
    std::memset(p->spot, 1, static_cast<size_t>(grid_width));
    EXPECT_EQ(gamesegment(), 1);
    EXPECT_EQ(p->alive, 0);
    // Only the prepared row is counted: a piece that collides on entry is not written into the
    // pit. The frame still returned 1 because the player was alive when its turn began.
    EXPECT_EQ(gridhaspieces(p), grid_width);
    EXPECT_EQ(p->ganimdata[9], 5000);
    EXPECT_EQ(gamesegment(), 0);
}

TEST_F(GameSegment, RoundEndsOnlyAfterTheLastPlayer) {
    setupround({{0, control_human}, {2, control_human}});
    PLAYER *a = person[0], *b = person[2];
    std::memset(a->spot, 1, static_cast<size_t>(grid_width));
    EXPECT_EQ(gamesegment(), 2); // a was alive when its turn began
    EXPECT_EQ(a->alive, 0);
    EXPECT_EQ(gamesegment(), 1);
    EXPECT_EQ(b->win, 1);
    EXPECT_EQ(a->win, 0);
    EXPECT_EQ(b->enemy, nullptr);
    std::memset(b->spot, 1, sizeof b->spot);
    // Without an active piece the next frame deals one into the full pit, which brings the top-out
    // without waiting for a lock.
    b->active.type = 255;
    EXPECT_EQ(gamesegment(), 1);
    EXPECT_EQ(b->alive, 0);
    EXPECT_EQ(gamesegment(), 0);
}

TEST_F(GameSegment, VictimsAreHandedOnAtTopOut) {
    setupround({{0, control_human}, {1, control_human}, {2, control_human}});
    PLAYER *a = person[0], *b = person[1], *c = person[2];
    EXPECT_EQ(a->enemy, b);
    EXPECT_EQ(b->enemy, c);
    EXPECT_EQ(c->enemy, a);
    std::memset(b->spot, 1, static_cast<size_t>(grid_width));
    gamesegment();
    EXPECT_EQ(b->alive, 0);
    EXPECT_EQ(a->enemy, c);
    EXPECT_EQ(b->enemy, nullptr);
    EXPECT_EQ(c->enemy, a);
}

TEST_F(GameSegment, VictimPassRepairsDeadAndSelfVictims) {
    setupround({{0, control_human}, {1, control_human}, {3, control_human}});
    PLAYER *a = person[0], *b = person[1], *d = person[3];
    // Clearing alive directly skips the hand-over made at a top-out, so it is the pass in the next
    // frame that has to repair the victim.
    b->alive = 0;
    a->enemy = b; // dead: the live opponent in the highest slot
    d->enemy = d; // itself
    gamesegment();
    EXPECT_EQ(a->enemy, d);
    EXPECT_EQ(d->enemy, a);
}

// The repaired victim is the live opponent in the highest slot, among
// several.
TEST_F(GameSegment, RepairedVictimIsTheLastLiveOpponent) {
    const struct Case {
        int owner, victim, repaired;
    } cases[] = {{0, 1, 3}, {2, 1, 3}, {3, 3, 2}, {3, 1, 2}, {0, 0, 3}};
    for (const Case &c : cases) {
        resetengine(7);
        setupround(
            {{0, control_human}, {1, control_human}, {2, control_human}, {3, control_human}});
        person[1]->alive = 0;
        person[c.owner]->enemy = person[c.victim];
        gamesegment();
        EXPECT_EQ(slotof(person[c.owner]->enemy), c.repaired) << c.owner << " " << c.victim;
        clearpictures();
    }
}

TEST_F(GameSegment, ChangeVictimCyclesWithAStopAtTheOwnPlace) {
    struct Case {
        std::vector<int> slots;
        int dead;
        std::vector<int> cycle; // victim slots after each press, -1 nobody
    };
    // The victim starts as the next slot after 0. With slots 0, 2 and 3 that is 2, so the presses
    // give 3, nobody at the player's own place, 2 and 3. Nobody lasts until the next press: the
    // repair of victims leaves it alone.
    const Case cases[] = {
        {{0, 1}, -1, {-1, 1, -1}},
        {{0, 2, 3}, -1, {3, -1, 2, 3}},
        {{0, 1, 2, 3}, -1, {2, 3, -1, 1, 2}},
        {{0, 1, 2, 3}, 2, {3, -1, 1, 3}},
    };
    for (const Case &c : cases) {
        resetengine(7);
        for (int s : c.slots) addplayer(s, control_human);
        startround();
        if (c.dead >= 0) person[c.dead]->alive = 0;
        PLAYER *p = person[0];
        for (size_t k = 0; k < c.cycle.size(); k++) {
            press(keyof(0, act_victim));
            gamesegment();
            EXPECT_EQ(slotof(p->enemy), c.cycle[k]) << c.slots.size() << " players, press " << k;
        }
    }
}

TEST_F(GameSegment, SpeedUpStep) {
    struct Case {
        int16_t master, rate, newmaster, newrate;
    };
    const Case cases[] = {
        {70, 70, 66, 66}, {70, 1, 66, 1}, {40, 40, 37, 37}, {3, 3, 2, 2}, {2, 2, 2, 2}};
    for (const Case &c : cases) {
        resetengine(7);
        setupround({{0, control_human}});
        gamesegment();
        PLAYER *p = person[0];
        p->countmaster = c.master;
        p->countrate = c.rate;
        // The frame counter advances within the call, so the next frame reaches the speed-up. The
        // master falls by 4 from 70, by 3 from 40 and by 1 from 3, and stops at 2; a rate of 1,
        // that of a dropped piece, stays as it is.
        current_frame = static_cast<uint32_t>(frames_per_speedup - 1);
        gamesegment();
        EXPECT_EQ(p->countmaster, c.newmaster) << c.master;
        EXPECT_EQ(p->countrate, c.newrate) << c.master;
    }
}

TEST_F(GameSegment, NoSpeedUpsWithoutAPeriod) {
    frames_per_speedup = 0;
    setupround({{0, control_human}});
    for (int f = 0; f < 50; f++) gamesegment();
    EXPECT_EQ(person[0]->countmaster, startspeed);
}

// Gravity runs when the count reaches 0 exactly: a period of 0 lets the
// piece hang (the count only goes on down) until a drop reloads it.
TEST_F(GameSegment, PeriodOfZeroLetsThePieceHang) {
    setupround({{0, control_human}});
    gamesegment();
    PLAYER *p = person[0];
    // The count is lowered before it is compared, so from 0 it goes to -1 and misses the exact 0
    // that would move the piece.
    place(p, 7, 0, 3, 2, 0);
    p->countmaster = p->countrate = 0;
    for (int f = 1; f <= 20; f++) gamesegment();
    EXPECT_EQ(p->py, 2);
    EXPECT_EQ(p->count, -20);
    press(keyof(0, act_drop));
    gamesegment(); // the drop sets the count to 1
    gamesegment();
    EXPECT_EQ(p->py, 3);
}

TEST_F(GameSegment, LockInTheSpeedUpFrameMissesIt) {
    setupround({{0, control_human}, {1, control_human}});
    gamesegment();
    PLAYER *a = person[0], *b = person[1];
    // The lock falls in the very frame of the speed-up and ends the turn of a before that step, so
    // a keeps 70 while b goes to 66.
    preparelock(a, 0);
    current_frame = static_cast<uint32_t>(frames_per_speedup - 1);
    gamesegment();
    EXPECT_EQ(a->active.type, 255);
    EXPECT_EQ(a->countmaster, 70);
    EXPECT_EQ(b->countmaster, 66);
}

TEST_F(GameSegment, FunctionKeysToggle) {
    musicvolume = 40;
    setupround({{0, control_human}});
    press(60);
    press(61);
    press(62);
    gamesegment();
    EXPECT_EQ(musicon, 0);
    EXPECT_EQ(soundon, 0);
    EXPECT_EQ(turbo, 1);
    EXPECT_EQ(mod_volume, 40); // volumes follow at the start of the next frame
    gamesegment();
    EXPECT_EQ(mod_volume, 0);
    EXPECT_EQ(s3m_volume, 0);
    press(60);
    // The first of these frames turns the music on again, after its volumes were already set; the
    // second passes the volume on.
    gamesegment();
    gamesegment();
    EXPECT_EQ(musicon, 1);
    EXPECT_EQ(mod_volume, musicvolume);
    EXPECT_EQ(s3m_volume, musicvolume);
}

TEST_F(GameSegment, PauseFreezesPlay) {
    setupround({{0, control_human}});
    gamesegment();
    PLAYER *p = person[0];
    place(p, 6, 0, 3, 5, 1);
    press(59);
    EXPECT_EQ(gamesegment(), 1);
    // A press made during the pause is kept: the frame that ends the pause serves it and also
    // takes the gravity step that was due. The frame counter runs on meanwhile, 1 + 1 + 10 = 12.
    press(keyof(0, act_left));
    for (int f = 0; f < 10; f++) EXPECT_EQ(gamesegment(), 1);
    EXPECT_EQ(p->px, 3);
    EXPECT_EQ(p->py, 5);
    EXPECT_EQ(current_frame, 12u);
    press(59);
    gamesegment();
    EXPECT_EQ(p->py, 6);
    EXPECT_EQ(p->px, 2);
}

// With the frame clock on the timer interrupt (1181 PIT ticks a tick),
// a frame lasts gamespeed ticks, and turbo frames do not wait.
TEST_F(GameSegment, FramesArePacedByTheClock) {
    constexpr uint64_t tick = 1181;
    InstallTimer0(tick, zamtimer);
    zamclock = 0;
    for (uint64_t end = pc::now() + 5 * tick; pc::now() < end;) pc::idle();
    EXPECT_EQ(zamclock, 5u);
    stressmode = 0;
    setupround({{0, control_human}});
    for (int16_t speed : {10, 3}) {
        gamespeed = speed;
        // This unmeasured frame takes up the new speed before the measuring starts. At speed 10,
        // 20 frames must last 180 to 220 ticks, a tick of slack each way per frame.
        gamesegment();
        uint64_t start = pc::now();
        for (int f = 0; f < 20; f++) gamesegment();
        uint64_t elapsed = pc::now() - start;
        EXPECT_GE(elapsed, 20 * (speed - 1) * tick) << speed;
        EXPECT_LE(elapsed, 20 * (speed + 1) * tick) << speed;
    }
    turbo = 1;
    uint64_t start = pc::now();
    for (int f = 0; f < 20; f++) gamesegment();
    EXPECT_LT(pc::now() - start, 20 * tick);
    RemoveTimer0();
}

TEST_F(GameSegment, EscEndsTheRoundAlsoWhenPaused) {
    for (bool paused : {false, true}) {
        resetengine(7);
        setupround({{0, control_human}, {1, control_human}});
        gamesegment();
        turbo = 1;
        if (paused) {
            press(59);
            EXPECT_EQ(gamesegment(), 1);
        }
        press(1);
        EXPECT_EQ(gamesegment(), 0);
        EXPECT_EQ(turbo, 0);
        EXPECT_EQ(charbuffer[1], 0);
        // The pause is over: the next round plays.
        startround();
        // The 2 tells play from pause: a paused frame returns 1 even with two players in the
        // round, as the one after the press of 59 does.
        EXPECT_EQ(gamesegment(), 2);
    }
}

TEST_F(GameSegment, StressModeOneKeyEndsTheGame) {
    setupround({{0, control_human}});
    gamesegment();
    press(2);
    EXPECT_EQ(gamesegment(), 0);
    EXPECT_EQ(charbuffer[2], 0);
    // Outside stress mode the key is an ordinary one.
    resetengine(7);
    stressmode = 0;
    // With a speed of 0 the frame asks for no ticks, as this test installs no timer to move the
    // frame clock.
    gamespeed = 0;
    setupround({{0, control_human}});
    press(2);
    EXPECT_EQ(gamesegment(), 1);
}

// The snapshot is written in the current folder: a scratch one here.
TEST_F(GameSegment, F5IsTakenOnlyInSnapshotMode) {
    const auto home = std::filesystem::current_path();
    const auto scratch = std::filesystem::temp_directory_path() / "tumblox-snapshot-test";
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
    // Mode 0 has to come first: the file written in mode 1 stays until the end and would spoil the
    // check that none was made.
    for (int16_t mode : {0, 1}) {
        resetengine(7);
        snapshotmode = mode;
        setupround({{0, control_human}});
        press(63, 2);
        gamesegment();
        EXPECT_EQ(charbuffer[63], mode ? 0 : 2) << mode;
        EXPECT_EQ(std::filesystem::exists("zampic.pcx"), mode == 1) << mode;
    }
    std::filesystem::current_path(home);
    std::filesystem::remove_all(scratch);
}

TEST_F(GameSegment, SpecialExpiresIntoAnOrdinaryBlock) {
    setupround({{0, control_human}});
    gamesegment();
    PLAYER *p = person[0];
    fillrows(p, {"**g*p*****"});
    // The counter falls by one a frame, and a special turns when it reaches 0. The letter g puts
    // 46 and p puts 55 into the row, so 46 is the first one met from the left.
    p->special_counter = 2;
    gamesegment();
    EXPECT_EQ(p->special_counter, 1);
    EXPECT_EQ(p->spot[21 * grid_width + 2], 46);
    gamesegment();
    EXPECT_EQ(p->special_counter, 0);
    uint8_t v = p->spot[21 * grid_width + 2];
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 7);
    EXPECT_EQ(p->spot[21 * grid_width + 4], 55); // only the first one turns
}

TEST_F(GameSegment, SeedingWaitsForBlocksAndStartsTheLifetime) {
    setupround({{0, control_human}});
    gamesegment();
    PLAYER *p = person[0];
    // 0 makes a seeding due. In the empty pit it just draws a new wait; with a block present it
    // also starts the lifetime, even when no special is drawn and the block stays 1.
    p->special_probability = 0;
    gamesegment(); // empty pit: only a new wait is drawn
    EXPECT_EQ(p->special_counter, 0);
    EXPECT_GE(p->special_probability, 1);
    EXPECT_LE(p->special_probability, maxtime_to_special);
    fillrows(p, {".....*...."});
    p->special_probability = 0;
    gamesegment();
    EXPECT_EQ(p->special_counter, p->special_lifetime);
    uint8_t v = p->spot[21 * grid_width + 5];
    EXPECT_TRUE(v == 1 || v >= 40) << int(v); // the one block, if a special was drawn
    EXPECT_EQ(gridhaspieces(p), 1);
}

// The seeding walk counts occupied cells from the one after (0, 0): with
// blocks at (0, 0) and (1, 0), an odd count ends on (1, 0) and an even one
// on (0, 0), reached after the wrap. The count is the frame's second draw.
TEST_F(GameSegment, SeedingWalkStartsAfterTheTopLeftCell) {
    antedote_probability = 100; // every special an antidote
    bool seen[2] = {};
    for (uint32_t seed = 1; seed <= 8; seed++) {
        resetengine(7);
        antedote_probability = 100;
        setupround({{0, control_human}});
        gamesegment();
        PLAYER *p = person[0];
        place(p, 7, 0, 4, 5);
        p->spot[0] = p->spot[1] = 1;
        p->special_probability = 0;
        seedrandom(seed);
        // Repeats the frame's draws ahead of it: first the new wait, then the count of the walk.
        // Seeding again afterwards gives the frame the same two numbers. With n 1 the walk ends on
        // (1, 0), with n 2 it goes round to (0, 0).
        randint(maxtime_to_special);
        const int n = randint(cellcount() - 1) + 1;
        seedrandom(seed);
        gamesegment();
        const int cell = n % 2 ? 1 : 0;
        EXPECT_EQ(p->spot[cell], 40 + 13) << "n " << n;
        EXPECT_EQ(p->spot[1 - cell], 1) << "n " << n;
        seen[n % 2] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(GameSegment, ZamTimerCountsDownEveryFifteenFrames) {
    setupround({{0, control_human}});
    PLAYER *p = person[0];
    p->timer[0] = 285;
    // The step comes in frame 15 and again in frame 30 and takes 2, so 285 becomes 283; from 1 it
    // stops at 0 instead of reaching -1.
    for (int f = 0; f < 14; f++) gamesegment();
    EXPECT_EQ(p->timer[0], 285);
    gamesegment();
    EXPECT_EQ(p->timer[0], 283);
    p->timer[0] = 1;
    for (int f = 0; f < 15; f++) gamesegment();
    EXPECT_EQ(p->timer[0], 0);
}

TEST_F(GameSegment, ZamRowsGoToTheVictimOnlyWhenRowsClear) {
    for (int rows : {0, 2}) {
        resetengine(7);
        setupround({{0, control_human}, {1, control_human}});
        gamesegment();
        PLAYER *a = person[0], *b = person[1];
        b->timer[0] = 100;
        preparelock(b, rows);
        gamesegment();
        EXPECT_EQ(b->rows, rows);
        if (rows == 0) {
            EXPECT_EQ(a->gridanimation, nullptr);
        } else {
            EXPECT_EQ(a->gridanimation, zamomaticgridanimation);
            EXPECT_EQ(a->ganimdata[0], rows);
            EXPECT_EQ(a->ganimdata[1], 20);
        }
    }
}

// The four-row bonus strikes first: the ZAM-O-Matic rows of the same lock
// finish its animation on the victim and take its place.
TEST_F(GameSegment, ZamRowsFollowTheFourRowBonus) {
    tetrisspecial = 21; // a tower on the victim
    setupround({{0, control_human}, {1, control_human}});
    gamesegment();
    PLAYER *a = person[0], *b = person[1];
    b->timer[0] = 100;
    preparelock(b, 4);
    gamesegment();
    EXPECT_EQ(b->rows, 4);
    EXPECT_EQ(a->gridanimation, zamomaticgridanimation);
    EXPECT_EQ(a->ganimdata[0], 4);
    EXPECT_GT(gridhaspieces(a), 0); // the tower, finished
}

TEST_F(GameSegment, AntidoteLiftsAfflictions) {
    setupround({{0, control_human}});
    gamesegment();
    PLAYER *p = person[0];
    p->antedotes = 2;
    p->afflicted = afflict_freezedried | afflict_blindness | afflict_crazyivan;
    // accstore holds the accuracy to return to, and 500 stands for a lowered one. One antidote
    // clears all three afflictions at once but leaves timer[0] alone.
    p->accstore = 900;
    p->computer_accuracy = 500;
    p->timer[0] = 40;
    press(keyof(0, act_antedote));
    gamesegment();
    EXPECT_EQ(p->antedotes, 1);
    EXPECT_EQ(p->afflicted, 0u);
    EXPECT_EQ(p->computer_accuracy, 900);
    EXPECT_EQ(p->timer[0], 40);
    EXPECT_EQ(p->gridanimation, antedotegridanimation);
    EXPECT_EQ(p->ganimdata[0], cellcount() - 1);
    // Without antidotes the key does nothing.
    p->antedotes = 0;
    p->afflicted = afflict_nohints;
    press(keyof(0, act_antedote));
    gamesegment();
    EXPECT_EQ(p->afflicted, afflict_nohints);
    EXPECT_EQ(charbuffer[keyof(0, act_antedote)], 0);
}

TEST_F(GameSegment, ZeeVirusDealsOnlySAndZ) {
    for (uint32_t seed = 1; seed <= 30; seed++) {
        resetengine(seed);
        PLAYER *p = addplayer(0, control_human);
        startround();
        // Set after startround but before the first frame, because that frame deals both the
        // active piece and the buffer.
        p->afflicted = afflict_zeevirus;
        gamesegment();
        EXPECT_TRUE(p->active.type == 2 || p->active.type == 3) << seed;
        EXPECT_TRUE(p->buffer.type == 2 || p->buffer.type == 3) << seed;
    }
}

// The key clock runs for any player with a counter; a human one is used
// here so that no move search changes the plan.
TEST_F(GameSegment, KeyClockRotatesThenMovesThenDrops) {
    setupround({{0, control_human}});
    gamesegment();
    PLAYER *p = person[0];
    place(p, 7, 0, 4, 5, 1000);
    p->computer_counter = -1;
    p->computer_speed = 100; // a press every 6 frames
    p->computer_rotations = 3;
    p->computer_translation = 2;
    p->computer_droptime = 2;
    p->computer_inposition = 0;
    std::vector<int> rotations, columns;
    // Speed 100 gives a press each 600 / 100 = 6 frames, so 42 frames hold 7 steps: three
    // rotations, two moves left, then two steps that bring the drop time from 2 to 0, the last one
    // pressing drop.
    for (int f = 1; f <= 42; f++) {
        gamesegment();
        if (f % 6 == 0) {
            rotations.push_back(p->active.rotation);
            columns.push_back(p->px);
        }
    }
    EXPECT_EQ(rotations, (std::vector<int>{3, 2, 1, 1, 1, 1, 1}));
    EXPECT_EQ(columns, (std::vector<int>{4, 4, 4, 3, 2, 2, 2}));
    EXPECT_EQ(p->computer_inposition, 1);
    EXPECT_EQ(p->computer_droptime, 0);
    EXPECT_EQ(p->fallstart, 5); // drop pressed on the 7th step
    EXPECT_EQ(p->countrate, 1);
}

TEST_F(GameSegment, KeyClockRates) {
    struct Case {
        int16_t speed;
        int moves; // in 30 frames
    };
    const Case cases[] = {{0, 0}, {-5, 0}, {20, 1}, {100, 5}, {600, 30}, {1000, 30}};
    // The speed counts presses in 600 frames: 20 gives 20 * 30 / 600 = 1 in this run and 100 gives
    // 5. 600 already means one a frame, and 1000 brings no more. At 0 or below nothing is pressed.
    // Moves stop at the plan's column, 7.
    for (const Case &c : cases) {
        resetengine(7);
        setupround({{0, control_human}});
        gamesegment();
        PLAYER *p = person[0];
        place(p, 7, 0, 0, 5, 1000);
        p->computer_counter = -1;
        p->computer_speed = c.speed;
        p->computer_rotations = 0;
        p->computer_translation = 7;
        for (int f = 0; f < 30; f++) gamesegment();
        EXPECT_EQ(p->px, c.moves > 7 ? 7 : c.moves) << c.speed;
    }
}

TEST_F(GameSegment, PressCountersSaturateAndIgnoreStrayCodes) {
    setupround({{0, control_human}});
    gamesegment();
    PLAYER *p = person[0];
    place(p, 7, 0, 3, 5, 1000);
    // The counters are bytes: one more press on 255 must not wrap to 0, or the move would be lost.
    // It stays at 255, and serving one press in the same frame leaves 254.
    charbuffer[keyof(0, act_left)] = 255;
    p->computer_counter = -6; // presses on the next frame
    p->computer_speed = 100;
    p->computer_rotations = 0;
    p->computer_translation = 0;
    gamesegment();
    EXPECT_EQ(charbuffer[keyof(0, act_left)], 254);
    EXPECT_EQ(p->px, 2);
    // A control on a code outside the table is never served.
    p->pkey[act_right] = 300;
    // 300 & 255 is 44, the entry that a code cut down to a byte would hit; the press put there
    // must stay.
    charbuffer[300 & 255] = 1;
    charbuffer[keyof(0, act_left)] = 0;
    gamesegment();
    EXPECT_EQ(p->px, 2);
    EXPECT_EQ(charbuffer[300 & 255], 1);
}

TEST_F(GameSegment, BlindnessHidesTheFallingPieceAtTimes) {
    setupround({{0, control_human}});
    gamesegment();
    PLAYER *p = person[0];
    int hidden[2] = {0, 0};
    for (uint32_t blind : {0u, afflict_blindness}) {
        p->afflicted = blind;
        for (int f = 0; f < 2000; f++) {
            place(p, 7, 0, 3, 5, 1000);
            // Made visible again before each frame, so that each one counts on its own. About 60
            // in 100 should be hidden, 1200 of 2000, and the tolerance of 80 is over three
            // standard deviations of about 22.
            p->active.visible = 1;
            gamesegment();
            if (!p->active.visible) hidden[blind ? 1 : 0]++;
        }
    }
    EXPECT_EQ(hidden[0], 0);
    EXPECT_NEAR(hidden[1], 1200, 80);
}

TEST_F(GameSegment, KeyClockAddsTheAntidotePress) {
    setupround({{0, control_human}});
    gamesegment();
    PLAYER *p = person[0];
    place(p, 7, 0, 4, 5, 1000);
    p->computer_counter = -1;
    p->computer_speed = 100;
    p->computer_rotations = 1;
    p->computer_translation = 4;
    p->afflicted = afflict_nohints;
    p->antedotes = 1;
    // The key clock presses its rotation and, for this afflicted player with an antidote, the
    // antidote as well. One control is served a frame and the rotation comes first, so the
    // antidote waits for the sixth frame.
    for (int f = 0; f < 5; f++) gamesegment();
    EXPECT_EQ(p->active.rotation, 3);
    EXPECT_EQ(p->antedotes, 1); // served on the next frame
    gamesegment();
    EXPECT_EQ(p->antedotes, 0);
    EXPECT_EQ(p->afflicted, 0u);
}

// A player that drops every piece straight into a column 9 gap, with only
// I pieces dealt, clears all the prepared rows and then stacks up; an
// idle player outlives it.
TEST_F(GameSegment, WholeRoundWithRowsAndTopOut) {
    std::fill(std::begin(pprob), std::end(pprob), 0);
    pprob[1] = 1;
    setupround({{0, control_human}, {1, control_human}});
    PLAYER *p = person[0], *idle = person[1];
    for (int y = 6; y < grid_height; y++)
        for (int x = 0; x < grid_width - 1; x++) p->spot[y * grid_width + x] = 3;
    p->special_probability = 32767; // no specials to disturb the prepared rows
    int frames = 0, result = 1, rights = 0;
    while (result && frames < 300000) {
        if (p->alive && p->active.type == 1 && p->fallstart == grid_height) {
            // The piece goes right to px 7, which is column 9, with one press a frame. Once the
            // stack there stops it short, the limit of 8 presses lets it drop where it is instead
            // of pushing against the blocks until gravity locks it.
            if (p->px < 7 && rights < 8) {
                press(keyof(0, act_right));
                rights++;
            } else {
                press(keyof(0, act_drop));
            }
        }
        result = gamesegment();
        frames++;
        if (p->active.type == 255) rights = 0;
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(p->alive, 0);
    EXPECT_EQ(idle->alive, 0);
    EXPECT_EQ(p->rows, 16);
    EXPECT_GT(getscore(p), 4 * 16000);
    EXPECT_EQ(p->win, 0);
    EXPECT_EQ(idle->win, 1); // outlived the dropping player
    EXPECT_GT(getscore(idle), 0);
}

} // namespace
