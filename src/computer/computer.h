// The computer player: move search, evaluation and skill tables.
#pragma once

#include "engine/records.h"

extern const char *const ctypes[10];
extern const int16_t cspeed[10];
extern const int16_t caccuracy[10];
extern const int16_t ispeedgrid[10][2];
extern const char *const names[13];

void cogitate(PLAYER *plyr);
int countblocks(uint8_t *spot);
void copygrid(uint8_t *g1, uint8_t *g2);
int countdensity(uint8_t *g);
void csetpiece(int px, int py, PIECE *p, uint8_t *g);
int condenseminigrid(uint8_t *spot, int preserve);
