// Seeded rounds for the strength benchmarks: a computer alone in its pit,
// and one round per seed of a line-up (seeds first, first + 1, ...), each
// from a fresh engine.
#pragma once

#include <cstdint>

#include "computer/computer.h"
#include "frontend/match.h"

#include "../tests/support/players.h"

struct SEEDED {
    MATCHLINE totals[4]; // per slot, over the seeds
    int novictor;        // rounds without a victor
    double frames;       // frames of all rounds
};

inline SEEDED playseeds(const char *lineup, int seeds, uint32_t first = 1) {
    MATCH m;
    char err[100];
    SEEDED s{};
    if (!parselineup(lineup, &m, err, sizeof err)) {
        std::fprintf(stderr, "%s\n", err);
        return s;
    }
    for (uint32_t seed = first; seed < first + static_cast<uint32_t>(seeds); seed++) {
        testplayers::resetengine();
        playmatch(&m, 1, seed, nullptr);
        for (int i = 0; i < 4; i++) {
            s.totals[i].wins += m.totals[i].wins;
            s.totals[i].rows += m.totals[i].rows;
            s.totals[i].score += m.totals[i].score;
        }
        s.novictor += m.rounds[0].victor < 0;
        s.frames += m.rounds[0].frames;
    }
    return s;
}

struct LIFE {
    uint32_t frames;
    int32_t rows;
    int pieces;
};

// One round of a computer alone in its pit, counting the pieces it locks;
// cut after `cap` frames.
inline LIFE alone(int level, uint32_t seed, uint32_t cap = UINT32_MAX) {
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
    while (life.frames < cap) {
        const bool falling = p.active.type != 255;
        life.frames++;
        if (!gamesegment()) break;
        if (falling && p.active.type == 255) life.pieces++;
    }
    life.rows = p.rows;
    person[0] = nullptr;
    return life;
}
