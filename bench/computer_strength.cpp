// Strength of the computer levels: each level alone in a pit with the
// default settings over seeded rounds, a four-player level-9 match, then
// Master against three level 9s from each slot. Prints Markdown tables.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "computer/computer.h"
#include "engine/playgame.h"
#include "frontend/match.h"

#include "../tests/support/players.h"
#include "seeded_rounds.h"

// Prints three sections in turn: each level alone through alone(), one match of level 9s through a
// single playmatch call, and Master in each slot through playseeds. Sums are kept as doubles, so
// the means below keep their fractions.
int main(int argc, char **argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;

    std::printf("Alone in a pit, seeds 1..%d:\n\n", rounds);
    std::printf("| level | mean rows | mean frames | fewest frames | most frames | mean pieces "
                "| frames per piece |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (int level = 0; level < numlevels; level++) {
        double frames = 0, rows = 0, pieces = 0;
        // Starting from the two extremes lets the first round replace both values, so no round
        // needs special handling.
        uint32_t fewest = UINT32_MAX, most = 0;
        for (int seed = 1; seed <= rounds; seed++) {
            LIFE life = alone(level, static_cast<uint32_t>(seed));
            frames += life.frames;
            rows += life.rows;
            pieces += life.pieces;
            fewest = std::min(fewest, life.frames);
            most = std::max(most, life.frames);
        }
        // The last column divides the summed frames by the summed pieces, so long rounds weigh
        // more: 1000 frames for 10 pieces and 3000 for 20 give 4000 / 30 = 133, not the 125 that
        // averaging 100 and 150 would give.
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
    // Divides by the number of rounds the match recorded; as a double it also keeps the integer
    // totals from being cut to whole numbers.
    const double n = static_cast<double>(m.rounds.size());
    std::printf("\nFour level-9 players, %d rounds from seed 1: mean round %.0f frames, "
                "%d rounds without a victor.\n\n",
                rounds, frames / n, nobody);
    std::printf("| slot | mean rows | mean score | wins |\n|---|---|---|---|\n");
    for (int i = 0; i < 4; i++)
        std::printf("| %d | %.1f | %.0f | %d |\n", i + 1, static_cast<double>(m.totals[i].rows) / n,
                    static_cast<double>(m.totals[i].score) / n, m.totals[i].wins);

    std::printf("\nMaster against three level 9s, one round per seed 1..%d with Master in each "
                "slot:\n\n",
                rounds);
    std::printf("| Master's slot | Master's wins | level 9s' wins | no victor | Master's mean rows "
                "| level 9s' mean rows | mean round frames |\n|---|---|---|---|---|---|---|\n");
    int won = 0;
    for (int slot = 0; slot < 4; slot++) {
        std::string lineup;
        // Each entry brings its own comma and pop_back drops the last one: slot 1 gives
        // "C9,C10,C9,C9".
        for (int i = 0; i < 4; i++) lineup += i == slot ? "C10," : "C9,";
        lineup.pop_back();
        const SEEDED r = playseeds(lineup.c_str(), rounds);
        int nines = 0;
        double ninerows = 0;
        for (int i = 0; i < 4; i++) {
            if (i == slot) continue;
            nines += r.totals[i].wins;
            ninerows += static_cast<double>(r.totals[i].rows);
        }
        won += r.totals[slot].wins;
        // The row mean for the level 9s is per player, hence the 3: 1800 rows over 20 rounds are
        // 30.0 each, comparable with Master's own mean.
        std::printf("| %d | %d | %d | %d | %.1f | %.1f | %.0f |\n", slot + 1, r.totals[slot].wins,
                    nines, r.novictor, static_cast<double>(r.totals[slot].rows) / rounds,
                    ninerows / (3.0 * rounds), r.frames / rounds);
    }
    // Every slot plays the full set of seeds, so 20 rounds per slot make 80 here, and 30 wins
    // print as 37.5 %.
    std::printf("\nMaster won %d of %d rounds (%.1f %%).\n", won, 4 * rounds,
                100.0 * won / (4 * rounds));
    return 0;
}
