// The search that tuned Master's weights (masterdefaults in
// src/computer/master.cpp, from `bench_tune_master 10 12 6`): a
// cross-entropy search over the weights, each candidate judged on the same
// seeded headless games. Deterministic: the same arguments print the same
// weights.
//
//   bench_tune_master [generations [candidates [seeds]]]
//
// A candidate's fitness is the share of rounds it wins, in per cent,
// against level 9 in both slot orders and against three level 9s from each
// slot, plus a thousandth of its rows alone in a pit (the round cut at
// `cap` frames), all over seeds 1001.. (the benchmarks use 1..200). The
// weights printed are the search's final mean, which noise in one lucky
// candidate's fitness does not steer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <random>
#include <vector>

#include "computer/master.h"
#include "seeded_rounds.h"

namespace {

constexpr uint32_t cap = 60000; // frames of an alone round counted

// Where the search starts: magnitudes known from the classic game for the
// first features, nothing for rows with holes and height, 10 for a special.
constexpr double start[numfeatures] = {-4.5, 3.4, -3.2, -9.3, -7.9, 0, -3.4, 0, 10};

double fitness(const std::vector<double> &w, int seeds) {
    constexpr uint32_t first = 1001;
    std::copy(w.begin(), w.end(), masterweights);
    double rows = 0;
    for (uint32_t seed = first; seed < first + static_cast<uint32_t>(seeds); seed++)
        rows += alone(master, seed, cap).rows;
    struct GAME {
        const char *lineup;
        int slot; // Master's
    };
    const GAME games[] = {{"C10,C9", 0},       {"C9,C10", 1},       {"C10,C9,C9,C9", 0},
                          {"C9,C10,C9,C9", 1}, {"C9,C9,C10,C9", 2}, {"C9,C9,C9,C10", 3}};
    int wins = 0, rounds = 0;
    for (const GAME &g : games) {
        wins += playseeds(g.lineup, seeds, first).totals[g.slot].wins;
        rounds += seeds;
    }
    return 100.0 * wins / rounds + rows / seeds / 1000;
}

// A normal deviate from two uniform ones, so the search does not depend on
// the library's distributions.
double gauss(std::mt19937 &rng) {
    const double u = (rng() + 1.0) / 4294967297.0, v = rng() / 4294967296.0;
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v);
}

} // namespace

int main(int argc, char **argv) {
    const int generations = argc > 1 ? std::atoi(argv[1]) : 6;
    const int candidates = argc > 2 ? std::atoi(argv[2]) : 12;
    const int seeds = argc > 3 ? std::atoi(argv[3]) : 3;
    const int elite = std::max(2, candidates / 4);

    std::mt19937 rng(30);
    std::vector<double> mean(start, start + numfeatures), spread(numfeatures);
    for (int i = 0; i < numfeatures; i++) spread[i] = std::max(1.0, std::fabs(mean[i]) / 2);

    std::printf("start: fitness %.2f\n", fitness(mean, seeds));
    for (int g = 1; g <= generations; g++) {
        std::vector<std::vector<double>> pop(static_cast<size_t>(candidates));
        std::vector<double> fit(static_cast<size_t>(candidates));
        for (size_t c = 0; c < pop.size(); c++) {
            pop[c] = mean;
            for (int i = 0; i < numfeatures; i++) pop[c][i] += spread[i] * gauss(rng);
            fit[c] = fitness(pop[c], seeds);
        }
        std::vector<size_t> order(pop.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return fit[a] > fit[b]; });
        for (int i = 0; i < numfeatures; i++) {
            double m = 0, v = 0;
            for (int e = 0; e < elite; e++) m += pop[order[e]][i] / elite;
            for (int e = 0; e < elite; e++) v += std::pow(pop[order[e]][i] - m, 2) / elite;
            mean[i] = m;
            spread[i] = std::sqrt(v) + 0.1;
        }
        std::printf("generation %d: best %.2f, elite mean:", g, fit[order[0]]);
        for (double m : mean) std::printf(" %.2f", m);
        std::printf("\n");
        std::fflush(stdout);
    }
    std::printf("final mean: fitness %.2f\nweights:", fitness(mean, seeds));
    for (double m : mean) std::printf(" %.2f", m);
    std::printf("\n");
    return 0;
}
