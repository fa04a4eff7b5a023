// Thinking cost per piece of level 9 and Master in real games: every call
// of cogitate is timed (the link wraps it) and charged to the level of the
// player it thinks for, less what reading the clock twice costs. A call
// that finds a new piece counts that piece. A call of over 1 ms was
// interrupted by the machine's other work (a whole search takes some tens
// of microseconds): it is counted at the mean of the others.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "computer/computer.h"
#include "seeded_rounds.h"

extern "C" void __real__Z8cogitateP6PLAYER(PLAYER *plyr);

namespace {

struct COST {
    double ns;
    long calls, pieces, interrupted;
};

constexpr double interrupted = 1e6; // ns
COST cost[numlevels];

double now() {
    return std::chrono::duration<double, std::nano>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

extern "C" void __wrap__Z8cogitateP6PLAYER(PLAYER *plyr) {
    const int level = plyr->computer_smarts;
    if (plyr->brain.phase == 0) cost[level].pieces++;
    const double start = now();
    __real__Z8cogitateP6PLAYER(plyr);
    const double ns = now() - start;
    if (ns > interrupted) {
        cost[level].interrupted++;
        return;
    }
    cost[level].ns += ns;
    cost[level].calls++;
}

namespace {

// Nanoseconds between two readings of the clock with nothing between them.
double clockcost() {
    constexpr int n = 1000000;
    double ns = 0;
    for (int i = 0; i < n; i++) {
        const double start = now();
        ns += now() - start;
    }
    return ns / n;
}

} // namespace

int main(int argc, char **argv) {
    const int seeds = argc > 1 ? std::atoi(argv[1]) : 20;
    const double overhead = clockcost();
    struct RUN {
        const char *what;
        const char *lineups[2];
    };
    const RUN runs[] = {{"each alone", {"C9", "C10"}},
                        {"Master against level 9", {"C10,C9", "C9,C10"}},
                        {"Master against three level 9s", {"C10,C9,C9,C9", nullptr}}};
    std::printf("Thinking per piece, one round per seed 1..%d:\n\n", seeds);
    std::printf("| games | level 9 pieces | level 9 us per piece | Master pieces | Master us per "
                "piece | ratio | calls interrupted |\n|---|---|---|---|---|---|---|\n");
    for (const RUN &run : runs) {
        for (COST &c : cost) c = {};
        for (const char *lineup : run.lineups)
            if (lineup) playseeds(lineup, seeds);
        const COST &nine = cost[9], &top = cost[10];
        auto perpiece = [overhead](const COST &c) {
            if (!c.pieces) return 0.0;
            const double percall = c.ns / c.calls - overhead;
            return percall * static_cast<double>(c.calls + c.interrupted) / c.pieces / 1000;
        };
        const double a = perpiece(nine), b = perpiece(top);
        std::printf("| %s | %ld | %.1f | %ld | %.1f |", run.what, nine.pieces, a, top.pieces, b);
        if (a > 0 && b > 0)
            std::printf(" %.2f |", b / a);
        else
            std::printf(" - |");
        std::printf(" %ld |\n", nine.interrupted + top.interrupted);
    }
    return 0;
}
