// The computer player: move search, evaluation and skill tables.
#pragma once

#include "engine/records.h"

// The computer levels: 0..9, then Master (master.h).
inline constexpr int numlevels = 11;

extern const char *const ctypes[numlevels];
extern const int16_t cspeed[numlevels];
extern const int16_t caccuracy[numlevels];
extern const int16_t ispeedgrid[10][2]; // (ticksperturn, thinksperturn) per level 0..9
extern const char *const names[13];

// One frame of thinking for a computer player.
void cogitate(PLAYER *plyr);

// The search steps work on the player chosen here (cogitate chooses it
// each frame; tests may choose one to drive a single step).
void thinkfor(PLAYER *plyr);
void thinkinit();
void resolve();
void advance();
void thinkharder();
double trymove(); // score of the candidate (brain.gx, brain.grot); -1000 if impossible

// Results of the last trymove: lowest row reached, full rows made and the
// special block value of the last full row (0 if none).
extern int16_t x_height;
extern int16_t x_row;
extern int16_t x_special;

int countblocks(uint8_t *spot);
void copygrid(uint8_t *g1, uint8_t *g2);
int countdensity(uint8_t *g);
void csetpiece(int px, int py, PIECE *piece, uint8_t *g);
int condenseminigrid(uint8_t *spot, int preserve);
