// Thinking cost per piece of level 9 and Master in real games: every call
// of cogitate is timed (the link wraps it) and charged to the level of the
// player it thinks for; a call that finds a new piece counts that piece.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "computer/computer.h"
#include "seeded_rounds.h"

extern "C" void __real__Z8cogitateP6PLAYER(PLAYER *plyr);

namespace {

struct COST {
    double ns;
    long pieces;
};
COST cost[numlevels];

} // namespace

extern "C" void __wrap__Z8cogitateP6PLAYER(PLAYER *plyr) {
    const int level = plyr->computer_smarts;
    if (plyr->brain.phase == 0) cost[level].pieces++;
    const auto start = std::chrono::steady_clock::now();
    __real__Z8cogitateP6PLAYER(plyr);
    cost[level].ns +=
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

int main(int argc, char **argv) {
    const int seeds = argc > 1 ? std::atoi(argv[1]) : 20;
    struct RUN {
        const char *what;
        const char *lineups[2];
    };
    const RUN runs[] = {{"each alone", {"C9", "C10"}},
                        {"Master against level 9", {"C10,C9", "C9,C10"}},
                        {"Master against three level 9s", {"C10,C9,C9,C9", nullptr}}};
    std::printf("Thinking per piece, one round per seed 1..%d:\n\n", seeds);
    std::printf("| games | level 9 pieces | level 9 us per piece | Master pieces | Master us per "
                "piece | ratio |\n|---|---|---|---|---|---|\n");
    for (const RUN &run : runs) {
        for (COST &c : cost) c = {};
        for (const char *lineup : run.lineups)
            if (lineup) playseeds(lineup, seeds);
        const COST &nine = cost[9], &top = cost[10];
        const double a = nine.pieces ? nine.ns / nine.pieces / 1000 : 0;
        const double b = top.pieces ? top.ns / top.pieces / 1000 : 0;
        std::printf("| %s | %ld | %.1f | %ld | %.1f |", run.what, nine.pieces, a, top.pieces, b);
        if (a > 0 && b > 0)
            std::printf(" %.2f |\n", b / a);
        else
            std::printf(" - |\n");
    }
    return 0;
}
