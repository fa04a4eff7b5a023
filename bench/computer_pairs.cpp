// Head to head: every pair of computer levels in a two-player match, one
// round per seed, in both slot orders. Prints a Markdown table.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "computer/computer.h"
#include "seeded_rounds.h"

namespace {

// Rounds won by the players of slots 1 and 2 over seeds 1..seeds.
void play(int first, int second, int seeds, int wins[2]) {
    const std::string lineup = "C" + std::to_string(first) + ",C" + std::to_string(second);
    const SEEDED s = playseeds(lineup.c_str(), seeds);
    for (int i = 0; i < 2; i++) wins[i] = s.totals[i].wins;
}

} // namespace

int main(int argc, char **argv) {
    const int seeds = argc > 1 ? std::atoi(argv[1]) : 20;
    int wins[numlevels][numlevels][2] = {}; // [row level][column level][row level's slot]
    for (int a = 0; a < numlevels; a++)
        for (int b = 0; b < numlevels; b++) {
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
    for (int b = 0; b < numlevels; b++) std::printf(" %d |", b);
    std::printf("\n|---|");
    for (int b = 0; b < numlevels; b++) std::printf("---|");
    std::printf("\n");
    for (int a = 0; a < numlevels; a++) {
        std::printf("| %d |", a);
        for (int b = 0; b < numlevels; b++) {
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
