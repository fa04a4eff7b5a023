// TODO(issue 8): placeholder until the computer player lands.
#include "computer/computer.h"

const char *const ctypes[10] = {};
const int16_t cspeed[10] = {10, 15, 20, 25, 30, 40, 50, 60, 80, 100};
const int16_t caccuracy[10] = {500, 666, 800, 900, 950, 975, 983, 990, 995, 1000};
const int16_t ispeedgrid[10][2] = {};
const char *const names[13] = {};

void cogitate(PLAYER *) {}
int countblocks(uint8_t *) { return 0; }
void copygrid(uint8_t *, uint8_t *) {}
int countdensity(uint8_t *) { return 0; }
void csetpiece(int, int, PIECE *, uint8_t *) {}
int condenseminigrid(uint8_t *, int) { return 0; }
