// Strength of the computer levels: each level alone in a pit with the
// default settings over seeded rounds, then a four-player level-9 match.
// Prints Markdown tables.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "computer/computer.h"
#include "engine/playgame.h"
#include "frontend/match.h"

#include "../tests/support/players.h"

namespace {

struct LIFE {
    uint32_t frames;
    int32_t rows;
    int pieces;
};

// One round of a computer alone in its pit, counting the pieces it locks.
LIFE alone(int level, uint32_t seed) {
    testplayers::resetengine(seed);

    PLAYER p{};
    p.controltype = control_computer;
    p.computer_smarts = static_cast<int16_t>(level);
    p.computer_speed = cspeed[level];
    p.computer_accuracy = caccuracy[level];
    for (int j = 0; j < numactions; j++) p.pkey[j] = static_cast<int16_t>(120 + j);
    playerinit(&p);
    person[0] = &p;

    LIFE life{0, 0, 0};
    do {
        const bool falling = p.active.type != 255;
        life.frames++;
        if (!gamesegment()) break;
        if (falling && p.active.type == 255) life.pieces++;
    } while (true);
    life.rows = p.rows;
    person[0] = nullptr;
    return life;
}

} // namespace

int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;

    std::printf("Alone in a pit, seeds 1..%d:\n\n", rounds);
    std::printf("| level | mean rows | mean frames | fewest frames | most frames | mean pieces "
                "| frames per piece |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (int level = 0; level <= 9; level++) {
        double frames = 0, rows = 0, pieces = 0;
        uint32_t fewest = UINT32_MAX, most = 0;
        for (int seed = 1; seed <= rounds; seed++) {
            LIFE life = alone(level, static_cast<uint32_t>(seed));
            frames += life.frames;
            rows += life.rows;
            pieces += life.pieces;
            fewest = std::min(fewest, life.frames);
            most = std::max(most, life.frames);
        }
        std::printf("| %d | %.1f | %.0f | %u | %u | %.1f | %.0f |\n", level, rows / rounds,
                    frames / rounds, fewest, most, pieces / rounds, frames / pieces);
    }

    testplayers::resetengine();
    MATCH m;
    char err[100];
    parselineup("C9,C9,C9,C9", &m, err, sizeof err);
    playmatch(&m, rounds, 1, nullptr);
    double frames = 0;
    int nobody = 0;
    for (const MATCHROUND &r : m.rounds) {
        frames += r.frames;
        if (r.victor < 0) nobody++;
    }
    const double n = static_cast<double>(m.rounds.size());
    std::printf("\nFour level-9 players, %d rounds from seed 1: mean round %.0f frames, "
                "%d rounds without a victor.\n\n",
                rounds, frames / n, nobody);
    std::printf("| slot | mean rows | mean score | wins |\n|---|---|---|---|\n");
    for (int i = 0; i < 4; i++)
        std::printf("| %d | %.1f | %.0f | %d |\n", i + 1, static_cast<double>(m.totals[i].rows) / n,
                    static_cast<double>(m.totals[i].score) / n, m.totals[i].wins);
    return 0;
}
