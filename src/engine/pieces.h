// Piece rules on a pit: building, rotating, testing, writing pieces;
// choosing the next piece; removing full rows.
#pragma once

#include "engine/records.h"

extern int16_t last_pick[16];

void generatepiece(PIECE *p, uint8_t pnum);
void copypiece(PIECE *p1, PIECE *p2);
void rotatepieceright(PIECE *p);
void rotatepieceleft(PIECE *p);
int collisioncheck(int px, int py, PIECE *p, uint8_t *spot);
void setpiece(int px, int py, PIECE *p, uint8_t *spot);
void setanddrawpiece(PIECE *piece, PLAYER *p);
int pickpiece(int p);
int condensegrid(PLAYER *p);
int gridhaspieces(PLAYER *p);
int countbits(uint32_t num);

void resetpieces(); // tests: every slot's last pick back to its start
