/*
 * Drives whole rounds and games through playgame, and tests the steps around them: playerinit,
 * startround, and swapping the computer players' keys. Each test starts from an engine reset and
 * fills the player slots it needs. The settings are globals such as totalrounds,
 * frames_per_speedup and numtunes, which must be in place before playgame is called, since it
 * returns only when the game is over. Results are then read from the players and from counters
 * such as currentround and currenttune.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/score.h"
#include "pc/machine.h"
#include "support/players.h"

using namespace testplayers;

namespace {

class RoundDriver : public ::testing::Test {
  protected:
    void SetUp() override { resetengine(11); }
    void TearDown() override { clearpictures(); }
};

TEST_F(RoundDriver, PlayerInitResetsTheRound) {
    PLAYER *p = addplayer(0, control_human);
    // Every field checked below as reset is first given a value that a new round must not keep, so
    // a reset left out of playerinit shows up.
    std::memset(p->spot, 5, sizeof p->spot);
    p->specialgrid[3] = 0;
    p->active.type = 2;
    p->buffer.type = 3;
    p->countmaster = 9;
    p->countrate = 1;
    p->alive = 0;
    p->win = 1;
    p->enemy = p;
    p->rows = 12;
    setscore(p, 5000);
    p->lastscore = 5000;
    p->tainted = 1;
    p->afflicted = afflict_freezedried | afflict_transparency | afflict_blindness |
                   afflict_nohints | afflict_crazyivan | afflict_zeevirus | afflict_psycho;
    p->antedotes = 3;
    p->computer_accuracy = 777;
    p->timer[0] = 285;
    p->timer[4] = 1;
    p->wins = 2;
    p->tscore = 90000;
    p->special_counter = 40;
    playerinit(p);
    // The loop goes 30 cells past the pit's 220, so the rest of the array has to be cleared as
    // well.
    for (int c = 0; c < 250; c++) ASSERT_EQ(p->spot[c], 0);
    EXPECT_EQ(0, std::memcmp(p->specialgrid, specialgrid, sizeof specialgrid));
    EXPECT_EQ(p->active.type, 255);
    EXPECT_EQ(p->buffer.type, 255);
    EXPECT_EQ(p->countmaster, startspeed);
    EXPECT_EQ(p->countrate, startspeed);
    EXPECT_EQ(p->alive, 1);
    EXPECT_EQ(p->win, 0);
    EXPECT_EQ(p->enemy, nullptr);
    EXPECT_EQ(p->rows, 0);
    EXPECT_EQ(getscore(p), 0);
    EXPECT_EQ(p->lastscore, 0);
    EXPECT_EQ(p->tainted, 0);
    EXPECT_GE(p->background, 0);
    EXPECT_LT(p->background, numbackgrounds);
    EXPECT_EQ(p->afflicted, 0u);
    EXPECT_EQ(p->antedotes, 0);
    // The accuracy is copied to accstore at the start of the round; 777 shows that the player's
    // own setting is the source.
    EXPECT_EQ(p->accstore, 777);
    for (int16_t t : p->timer) EXPECT_EQ(t, 0);
    EXPECT_EQ(p->computer_counter, 0);
    // Game totals and the live special belong to the game, not the round.
    EXPECT_EQ(p->wins, 2);
    EXPECT_EQ(p->tscore, 90000);
    EXPECT_EQ(p->special_counter, 40);
}

TEST_F(RoundDriver, ComputerPlayersGetFasterSpecials) {
    struct Case {
        char type;
        int16_t smarts;
        uint16_t lifetime;
        int16_t wait;
    };
    // Each level takes 240 off the lifetime of 2280 and 40 off the wait of 380: level 5 gives 2280
    // - 1200 = 1080 and 380 - 200 = 180. Level 10 would bring both below zero, so it uses the
    // values of level 9. Humans get 1200 and 200 whatever their smarts.
    const Case cases[] = {{control_human, 9, 1200, 200},
                          {control_computer, 0, 2280, 380},
                          {control_computer, 5, 1080, 180},
                          {control_computer, 9, 120, 20},
                          {control_computer, 10, 120, 20}}; // Master: as level 9
    for (const Case &c : cases) {
        PLAYER *p = addplayer(1, c.type);
        p->computer_smarts = c.smarts;
        playerinit(p);
        EXPECT_EQ(p->special_lifetime, c.lifetime) << c.type << c.smarts;
        EXPECT_EQ(p->special_probability, c.wait) << c.type << c.smarts;
        EXPECT_EQ(p->computer_counter, c.type == control_computer ? -1 : 0);
    }
}

TEST_F(RoundDriver, FirstVictimIsTheNextOccupiedSlot) {
    struct Case {
        std::vector<int> slots;
        std::vector<int> victims; // per slot, in the same order
    };
    // The search passes over empty slots and wraps after the last one: with slots 0 and 3, player
    // 0 targets 3 and player 3 targets 0. A player alone becomes their own victim, so enemy is not
    // null once the round has started.
    const Case cases[] = {
        {{2}, {2}}, {{0, 3}, {3, 0}}, {{1, 2, 3}, {2, 3, 1}}, {{0, 1, 2, 3}, {1, 2, 3, 0}}};
    for (const Case &c : cases) {
        resetengine(11);
        for (int s : c.slots) addplayer(s);
        startround();
        for (size_t k = 0; k < c.slots.size(); k++)
            EXPECT_EQ(person[c.slots[k]]->enemy, person[c.victims[k]]) << "slot " << c.slots[k];
    }
}

TEST_F(RoundDriver, StartRoundClearsThePressCounters) {
    addplayer(0);
    press(30, 4);
    press(200);
    startround();
    for (uint8_t c : charbuffer) ASSERT_EQ(c, 0);
}

TEST_F(RoundDriver, ComputerKeysAreSwappedInSlotOrderAndBack) {
    PLAYER *h = addplayer(0, control_human);
    PLAYER *c1 = addplayer(1, control_computer);
    PLAYER *c3 = addplayer(3, control_computer);
    // Key codes are handed out from 120 in blocks of eight, one block per computer player found
    // and not per slot. Slot 3 is the second computer and so gets 128 to 135. The human's keys
    // stay as they were, and storekey holds the originals until restorecomputerkeys puts them
    // back.
    swapcomputerkeys();
    for (int j = 0; j < numactions; j++) {
        EXPECT_EQ(h->pkey[j], keyof(0, j));
        EXPECT_EQ(c1->pkey[j], 120 + j);
        EXPECT_EQ(c3->pkey[j], 128 + j);
        EXPECT_EQ(c3->storekey[j], keyof(3, j));
    }
    restorecomputerkeys();
    for (int j = 0; j < numactions; j++) {
        EXPECT_EQ(c1->pkey[j], keyof(1, j));
        EXPECT_EQ(c3->pkey[j], keyof(3, j));
    }
}

// Without players there is only the message and a wait for a key.
TEST_F(RoundDriver, NoPlayersNoGameAfterAKey) {
    const uint64_t start = pc::now();
    // The key has to be scheduled before playgame, which does not return until one arrives.
    pc::schedule(start + pc::pit_hz, [] { pc::feed_keyboard(0x1C); });
    playgame();
    EXPECT_GE(pc::now(), start + pc::pit_hz);
    EXPECT_EQ(currentround, 0);
}

// A whole game: every round ends when all players have topped out (fast,
// with a speed-up every frame), and the computer has its keys back.
TEST_F(RoundDriver, GameRunsEveryRound) {
    totalrounds = 3;
    frames_per_speedup = 1;
    PLAYER *h = addplayer(0, control_human);
    PLAYER *c = addplayer(2, control_computer);
    playgame();
    // The round counter ends one past the last round, here at 4.
    EXPECT_EQ(currentround, totalrounds + 1);
    EXPECT_EQ(h->alive, 0);
    EXPECT_EQ(c->alive, 0);
    EXPECT_GT(getscore(h), 0);
    EXPECT_GT(gridhaspieces(c), 0);
    for (int j = 0; j < numactions; j++) EXPECT_EQ(c->pkey[j], keyof(2, j));
}

// Ending the game at a round's end, as Q on the end-of-round screen does,
// skips the rounds left and still gives the computers their keys back.
TEST_F(RoundDriver, GameEndedEarlyRestoresComputerKeys) {
    // Static because the roundover hook is a plain function pointer, so its lambda cannot capture
    // a local counter.
    static int rounds;
    rounds = 0;
    totalrounds = 5;
    frames_per_speedup = 1;
    addplayer(0, control_computer);
    PLAYER *c = addplayer(1, control_computer);
    roundover = [] {
        rounds++;
        // The hook runs while the keys are still swapped: slot 0 has the block from 120 and slot 1
        // the block from 128, whose last key is 135. Setting currentround to the last round then
        // makes the round loop stop after this one.
        EXPECT_EQ(person[0]->pkey[act_left], 120);
        EXPECT_EQ(person[1]->pkey[act_antedote], 135);
        currentround = totalrounds;
    };
    playgame();
    // The hook is global, so it is cleared here to keep it from running in later tests.
    roundover = nullptr;
    EXPECT_EQ(rounds, 1);
    for (int j = 0; j < numactions; j++) {
        EXPECT_EQ(person[0]->pkey[j], keyof(0, j));
        EXPECT_EQ(c->pkey[j], keyof(1, j));
    }
}

TEST_F(RoundDriver, TunesTriedFivePerRoundOnlyOnTheCard) {
    // Static and writable because the global tune entries keep a plain pointer to it, which
    // outlives this test.
    static char missing[] = "missing.mod";
    struct Case {
        int16_t soundtype, tunes;
        char type;
        int advance;
    };
    // A type the players do not know fails without a box.
    const Case cases[] = {{sound_blaster, 3, 'O', 5},
                          {sound_blaster, 3, 'S', 5},
                          {sound_blaster, 2, 'X', 5},
                          {sound_speaker, 3, 'O', 0},
                          {sound_blaster, 0, 'O', 0}};
    for (const Case &c : cases) {
        resetengine(11);
        totalrounds = 1;
        soundtype = c.soundtype;
        numtunes = c.tunes;
        for (int t = 0; t < c.tunes; t++) {
            tune[t].name = missing;
            tune[t].type = c.type;
        }
        addplayer(0);
        // Seeding twice predicts the starting tune: the draw here matches the first one playgame
        // makes from the same seed. The player is added before the seeding, so nothing comes
        // between the seed and that draw.
        seedrandom(11);
        int start = randint(c.tunes);
        seedrandom(11);
        playgame();
        // Each failed load moves on to the next tune, wrapping at the end. With three tunes and a
        // start at 1, five failures end at (1 + 5) % 3 = 0. Without the card the drawn start
        // stays, and with no tunes the modulo is skipped because it would divide by zero.
        EXPECT_EQ(currenttune, c.tunes ? (start + c.advance) % c.tunes : 0)
            << c.soundtype << " " << c.tunes;
    }
    // The fixture's TearDown does not touch the tune count, so it is put back to 0 here.
    numtunes = 0;
}

} // namespace
