// Level 10, Master: every placement the key clock can still reach, timed
// against gravity, judged by a weighted sum of pit features; its specials
// go to the opponent most likely to lose to them.
#pragma once

#include "engine/records.h"

inline constexpr int16_t master = 10; // computer_smarts of Master

// The features of a placement, in the order of masterweights: the
// landing height of the piece, its cells removed by the rows it clears,
// row and column transitions, holes, rows holding a hole, cells of well
// depth (1 + 2 + ... down each well), the highest column, and the special
// it fires (its worth in the same units, weighted by the last).
enum {
    feat_landing,
    feat_eroded,
    feat_rowtrans,
    feat_coltrans,
    feat_holes,
    feat_holerows,
    feat_wells,
    feat_height,
    feat_special,
    numfeatures
};

extern double masterweights[numfeatures];
extern const double masterdefaults[numfeatures]; // as tuned by bench/tune_master.cpp

// Weights back to the defaults (tests, the tuning tool).
void resetmaster();

// The pit-only features (transitions to height) of a pit.
void pitfeatures(const uint8_t *g, double *f);

// The weighted pit-only features: how well a pit stands; lower is closer
// to losing.
double pitworth(const uint8_t *g);

// One frame of Master's thinking: a new plan when a piece arrives, or when
// its pit, its piece's course or its gravity changed under the plan.
void masterthink(PLAYER *p);

// Where the plan (rotate-left presses, target column, then drop) brings
// the active piece, timed on the player's key clock and gravity: the
// piece (a copy of the active one) turned, its cell in *x, *y. False when
// a press would be blocked.
bool reachplacement(PLAYER *p, int rotations, int tx, PIECE *piece, int *x, int *y);
