// F1 through the keyboard in virtual time: the pit holds still while the
// game is paused, F1 again plays on, and Esc while paused ends the round.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <vector>

#include "engine/playgame.h"
#include "engine/records.h"
#include "engine/score.h"
#include "gamefolder.h"
#include "host/headless/run.h"
#include "pc/machine.h"

namespace {

// Every player's piece, place, fall counter and score.
using Pits = std::vector<std::array<int, 6>>;

Pits pits() {
    Pits out;
    for (PLAYER *p : person)
        if (p)
            out.push_back(
                {p->active.type, p->active.rotation, p->px, p->py, p->count, getscore(p)});
    return out;
}

constexpr uint64_t probe_ms[] = {4500, 5500, 6500, 7500, 8500, 8900};
std::vector<Pits> seen;
std::vector<uint64_t> rounds_over; // ms

uint64_t ms() {
    return pc::now() * 1000 / pc::pit_hz;
}

void probe() {
    seen.push_back(pits());
}

void game_with_probes() {
    for (uint64_t at : probe_ms) pc::schedule(at * pc::pit_hz / 1000, probe);
    roundover = [] { rounds_over.push_back(ms()); };
    gamemain();
}

TEST(Pause, HoldsThePitUntilF1AndLetsEscEndTheRound) {
    GameFolder folder("tumblox_pause");
    resetgame();
    std::ofstream("keys.txt") << "500 tap Space\n1500 tap Enter\n"
                                 "4000 tap F1\n6000 tap F1\n8000 tap F1\n"
                                 "9000 tap Esc\n13000 tap q\n";
    common::Options o;
    o.script = "keys.txt";
    o.max_seconds = 15;
    seen.clear();
    rounds_over.clear();
    testing::internal::CaptureStdout();
    const int code = headless::run(o, game_with_probes, gameshutdown);
    testing::internal::GetCapturedStdout();
    roundover = nullptr;
    EXPECT_EQ(code, 0);
    ASSERT_EQ(seen.size(), std::size(probe_ms));
    EXPECT_EQ(seen[0], seen[1]) << "the first pause lets the pit move";
    EXPECT_NE(seen[2], seen[3]) << "F1 again does not play on";
    EXPECT_EQ(seen[4], seen[5]) << "the second pause lets the pit move";
    // Esc, while paused, ended the round; q on its results ended the game.
    ASSERT_EQ(rounds_over.size(), 1u);
    EXPECT_GE(rounds_over[0], 13000u);
    EXPECT_LT(rounds_over[0], 13200u);
}

} // namespace
