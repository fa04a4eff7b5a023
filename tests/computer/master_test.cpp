// Master (level 10): its pit features, its timing of a plan on the key
// clock, its pace, its victims and its strength against level 9.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "computer/computer.h"
#include "computer/master.h"
#include "engine/gameseg.h"
#include "frontend/match.h"
#include "pit.h"
#include "support/players.h"

namespace {

class Master : public ::testing::Test {
  protected:
    void SetUp() override {
        testplayers::resetengine();
        resetmaster();
    }
    void TearDown() override { resetrecords(); }
};

TEST_F(Master, PitFeatures) {
    struct Case {
        const char *what;
        std::initializer_list<std::string> rows;
        double rowtrans, coltrans, holes, holerows, wells, height;
    };
    const Case cases[] = {
        {"empty pit: two walls a row, the floor under each column", {}, 44, 10, 0, 0, 0, 0},
        {"a hole under an overhang, also a well cell",
         {"XX........", ".X........"},
         46,
         12,
         1,
         1,
         1,
         2},
        {"a well two deep counts 1 + 2", {"X.X.......", "X.X......."}, 48, 10, 0, 0, 3, 2},
        {"two holes in one row count one row",
         {"XXXX......", ".X.X......", "XXXX......"},
         48,
         14,
         2,
         1,
         2,
         3},
    };
    for (const Case &c : cases) {
        uint8_t grid[250] = {};
        drawrows(grid, c.rows);
        double f[numfeatures] = {};
        pitfeatures(grid, f);
        EXPECT_EQ(f[feat_rowtrans], c.rowtrans) << c.what;
        EXPECT_EQ(f[feat_coltrans], c.coltrans) << c.what;
        EXPECT_EQ(f[feat_holes], c.holes) << c.what;
        EXPECT_EQ(f[feat_holerows], c.holerows) << c.what;
        EXPECT_EQ(f[feat_wells], c.wells) << c.what;
        EXPECT_EQ(f[feat_height], c.height) << c.what;
    }
}

// Plays the plan on the real key clock (started `phase` frames into its
// period) and gravity; true when the piece locks where reachplacement said,
// or a press was blocked where it said one would be. *arrived: the
// prediction reached the target column.
bool landsaspredicted(uint8_t type, int rotations, int tx, int16_t gravity, int phase,
                      bool *arrived) {
    testplayers::resetengine();
    std::fill(std::begin(pprob), std::end(pprob), 0);
    pprob[type] = 10;
    std::fill(std::begin(repeatprob), std::end(repeatprob), 0);
    startspeed = gravity;
    // A clock without thinking: the plan is ours.
    PLAYER *p = testplayers::addplayer(0, control_human);
    p->computer_counter = -1 - phase;
    testplayers::fillrows(p, {"***...****", "****.*****"});
    gamesegment(); // deals the piece

    // What thinking sees in the next frame: its step down done (the piece
    // is far above the stack), its key tick to come.
    PLAYER seen = *p;
    if (--seen.count == 0) {
        seen.py++;
        seen.count = seen.countrate;
    }
    PIECE piece = p->active;
    int x = 0, y = 0;
    const bool reaches = reachplacement(&seen, rotations, tx, &piece, &x, &y);
    *arrived = reaches && x == tx;
    uint8_t expected[250];
    std::memcpy(expected, p->spot, sizeof expected);
    setpiece(x, y, &piece, expected);
    condenseminigrid(expected, 0);

    p->computer_rotations = static_cast<int16_t>(rotations);
    p->computer_translation = static_cast<int16_t>(tx);
    p->computer_droptime = 1;
    // A blocked press is taken off the plan but leaves the piece as it was;
    // a blocked move also sets the target to where the piece stayed.
    bool blocked = false;
    for (int frame = 0; frame < 3000 && p->active.type != 255; frame++) {
        const int16_t turns = p->computer_rotations;
        const uint8_t rotation = p->active.rotation;
        gamesegment();
        blocked |= p->computer_rotations < turns && p->active.rotation == rotation;
        blocked |= p->computer_translation != tx;
    }
    resetgamesegment();
    if (!reaches) return blocked;
    return !blocked && std::memcmp(p->spot, expected, static_cast<size_t>(cellcount())) == 0;
}

TEST_F(Master, ReachPredictsWhereTheKeyClockPutsThePiece) {
    struct Case {
        const char *what;
        uint8_t type;
        int rotations, tx;
        int16_t gravity; // frames a row
        bool arrives;    // the piece gets to tx before it lands
    };
    const Case cases[] = {
        {"slow gravity, far right", 7, 0, 7, 100, true},
        {"slow gravity, far left, turned", 2, 3, -1, 100, true},
        {"a row a frame: lands on the way", 7, 0, 7, 1, false},
        {"a row every 2 frames, turned twice", 4, 2, 8, 2, false},
    };
    for (const Case &c : cases) {
        bool arrived = false;
        EXPECT_TRUE(landsaspredicted(c.type, c.rotations, c.tx, c.gravity, 0, &arrived)) << c.what;
        EXPECT_EQ(arrived, c.arrives) << c.what;
    }
    // Every turn, a near and a far column, gravity and clock phase.
    for (uint8_t type : {2, 4})
        for (int r = 0; r <= 3; r++)
            for (int tx : {-1, 3, 6})
                for (int16_t gravity = 1; gravity <= 7; gravity++)
                    for (int phase = 0; phase < 6; phase++) {
                        bool arrived;
                        EXPECT_TRUE(landsaspredicted(type, r, tx, gravity, phase, &arrived))
                            << "type " << int{type} << ", " << r << " turns to column " << tx
                            << ", gravity " << gravity << ", phase " << phase;
                    }
}

TEST_F(Master, ReachRefusesABlockedPath) {
    auto p = makecomputer(master, 7);
    p->computer_counter = -1;
    p->count = p->countrate = 100;
    p->py = 18;
    drawrows(p->spot, {".......X..", ".......X..", ".......X..", ".......X.."});
    PIECE piece = p->active;
    int x, y;
    EXPECT_FALSE(reachplacement(p.get(), 0, 8, &piece, &x, &y));
    piece = p->active;
    EXPECT_TRUE(reachplacement(p.get(), 0, 4, &piece, &x, &y));
    EXPECT_EQ(x, 4);
}

// Master presses no faster than level 9: its piece moves or turns only on
// level 9's key ticks.
TEST_F(Master, PlaysThroughTheKeyClockAtLevelNinesPace) {
    PLAYER *p = testplayers::addplayer(0, control_computer);
    p->computer_smarts = master;
    p->computer_speed = cspeed[master];
    playerinit(p);
    auto nine = makecomputer(9, 7);
    ASSERT_EQ(keyperiod(p), keyperiod(nine.get()));

    std::vector<int> moves;
    for (int frame = 0; frame < 5000 && gamesegment(); frame++) {
        const PIECE before = p->active;
        const int px = p->px;
        if (before.type == 255) continue;
        (void)gamesegment();
        frame++;
        if (p->active.type == before.type && (p->px != px || p->active.rotation != before.rotation))
            moves.push_back(frame);
    }
    ASSERT_GT(moves.size(), 100u);
    for (size_t i = 1; i < moves.size(); i++)
        EXPECT_GE(moves[i] - moves[i - 1], keyperiod(p))
            << "frames " << moves[i - 1] << ", " << moves[i];
}

// A plan stands while nothing changes under it, and is made again when the
// gravity changes alone: a far gap reachable at a row every 100 frames is
// out of reach at a row a frame.
TEST_F(Master, PlansAgainWhenTheGravityChanges) {
    PLAYER *p = testplayers::addplayer(0, control_computer);
    p->computer_smarts = master;
    p->computer_speed = cspeed[master];
    testplayers::fillrows(p, {"********..", "********..", "********.."});
    generatepiece(&p->active, 7);
    p->px = 3;
    p->py = -2;
    p->fallstart = grid_height;
    p->computer_counter = -1;
    p->count = p->countrate = 100;
    masterthink(p);
    ASSERT_EQ(p->computer_translation, 7) << "the O goes into the gap";
    p->computer_rotations = 9; // a plan made again would reset it
    masterthink(p);
    EXPECT_EQ(p->computer_rotations, 9) << "nothing changed: the plan stands";

    p->count = p->countrate = 1;
    masterthink(p);
    const int16_t rotations = p->computer_rotations, translation = p->computer_translation;
    p->brain.phase = 0; // a plan from scratch under the same gravity
    masterthink(p);
    ASSERT_NE(p->computer_translation, 7) << "the gap is out of reach";
    EXPECT_EQ(translation, p->computer_translation);
    EXPECT_EQ(rotations, p->computer_rotations);
}

TEST_F(Master, AimsAtTheWeakestPit) {
    PLAYER *p = testplayers::addplayer(0, control_computer);
    PLAYER *a = testplayers::addplayer(1, control_computer);
    PLAYER *b = testplayers::addplayer(2, control_computer);
    PLAYER *c = testplayers::addplayer(3, control_computer);
    p->computer_smarts = master;
    testplayers::fillrows(a, {"****.*****"});
    testplayers::fillrows(b, {"*.........", "**.*******", "*.****.***", "*********."});
    testplayers::fillrows(c, {"**.*****.*", "**********"});
    generatepiece(&p->active, 7);
    p->enemy = a;
    masterthink(p);
    EXPECT_EQ(p->enemy, b) << "the pit with the most holes and height";
}

TEST_F(Master, SwitchesScreensOnlyWithABetterPit) {
    PLAYER *p = testplayers::addplayer(0, control_computer);
    PLAYER *low = testplayers::addplayer(1, control_computer);
    PLAYER *high = testplayers::addplayer(2, control_computer);
    p->computer_smarts = master;
    p->px = 4;
    // The O closes the top row, which holds a Switch Screens block.
    testplayers::fillrows(p, {"..********", "*.*.*.*.*.", "**.*.*.*.*", "*.*.*.*.*.", "**.*.*.*.*",
                              "*.*.*.*.*.", "**.*.*.*.*", "*.*.*.*.*.", "**.*.*.*.*", "*.*.*.*.*.",
                              "**.*.*.*.*", "*.*.*.*.*."});
    p->spot[(grid_height - 12) * grid_width + 5] = 46;
    testplayers::fillrows(low, {"*.*.*.*.*.", "**.*.*.*.*", "*.*.*.*.*.", "**.*.*.*.*"});
    testplayers::fillrows(high, {"*********."});
    generatepiece(&p->active, 7);
    masterthink(p);
    EXPECT_EQ(p->computer_translation, -1) << "the O goes into the gap of the top row";
    EXPECT_EQ(p->enemy, high) << "the swap goes to the better pit";

    // Now both pits are its own raised by four rows with holes.
    const int raised = 4 * grid_width;
    for (PLAYER *q : {low, high}) {
        std::memcpy(q->spot, p->spot + raised, static_cast<size_t>(cellcount() - raised));
        testplayers::fillrows(q, {"*.*.*.*.*.", "**.*.*.*.*", "*.*.*.*.*.", "**.*.*.*.*"});
    }
    p->brain.phase = 0;
    masterthink(p);
    EXPECT_NE(p->computer_translation, -1) << "keeps its own pit";
}

TEST_F(Master, BeatsLevelNineOnFixedSeeds) {
    const char *const lineups[] = {"C10,C9", "C9,C10"};
    for (int order = 0; order < 2; order++) {
        for (uint32_t seed = 1; seed <= 2; seed++) {
            MATCH m;
            char err[100];
            ASSERT_EQ(parselineup(lineups[order], &m, err, sizeof err), 1);
            testplayers::resetengine();
            ASSERT_EQ(playmatch(&m, 1, seed, nullptr), 1);
            const int me = order == 0 ? 0 : 1;
            EXPECT_EQ(m.rounds[0].victor, me) << lineups[order] << " seed " << seed;
            EXPECT_GT(m.totals[me].rows, 10 * m.totals[1 - me].rows)
                << lineups[order] << " seed " << seed;
        }
    }
}

} // namespace
