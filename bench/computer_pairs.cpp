// Head to head: every pair of computer levels in a two-player match, one
// round per seed, in both slot orders. Prints a Markdown table.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "frontend/match.h"

#include "../tests/support/players.h"

namespace {

// Rounds won by the players of slots 1 and 2 over seeds 1..seeds.
void play(int first, int second, int seeds, int wins[2]) {
    MATCH m;
    char err[100];
    const std::string lineup = "C" + std::to_string(first) + ",C" + std::to_string(second);
    parselineup(lineup.c_str(), &m, err, sizeof err);
    wins[0] = wins[1] = 0;
    for (int seed = 1; seed <= seeds; seed++) {
        testplayers::resetengine();
        playmatch(&m, 1, static_cast<uint32_t>(seed), nullptr);
        for (int i = 0; i < 2; i++) wins[i] += m.totals[i].wins;
    }
}

} // namespace

int main(int argc, char **argv) {
    const int seeds = argc > 1 ? std::atoi(argv[1]) : 20;
    int wins[10][10][2] = {}; // [row level][column level][row level's slot]
    for (int a = 0; a <= 9; a++)
        for (int b = 0; b <= 9; b++) {
            if (a == b) continue;
            int w[2];
            play(a, b, seeds, w);
            wins[a][b][0] = w[0];
            wins[b][a][1] = w[1];
        }

    std::printf("Rounds the row's level won against the column's, of %d with the row in "
                "slot 1 and %d in slot 2: total %% (slot 1 / slot 2).\n\n",
                seeds, seeds);
    std::printf("| level |");
    for (int b = 0; b <= 9; b++) std::printf(" %d |", b);
    std::printf("\n|---|");
    for (int b = 0; b <= 9; b++) std::printf("---|");
    std::printf("\n");
    for (int a = 0; a <= 9; a++) {
        std::printf("| %d |", a);
        for (int b = 0; b <= 9; b++) {
            if (a == b) {
                std::printf(" - |");
                continue;
            }
            const int *w = wins[a][b];
            std::printf(" %.0f%% (%d / %d) |", 100.0 * (w[0] + w[1]) / (2 * seeds), w[0], w[1]);
        }
        std::printf("\n");
    }
    return 0;
}
