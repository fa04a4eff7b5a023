// Drawing of pits, pieces, frames and the panel under each pit.
#pragma once

#include "engine/records.h"

inline constexpr int bgcolor = 219;
inline constexpr int labelcolor = 162;
inline constexpr int valuecolor = 210;

// The corner of the 800 x 600 picture, centred on a larger screen.
int screenleft();
int screentop();
// Top of the panel under the pit, relative to the screen.
int panely(const PLAYER *p);

void drawblock(int x, int y, PLAYER *p);
void eraseblock(int x, int y, PLAYER *p);
void drawgrid(PLAYER *p);
void drawpiece(PIECE *p, int x, int y, int w, int h, int top);
void erasepiece(PIECE *p, int x, int y, int gx, int gy, int w, int h, int top, int background);
void drawbox(int x1, int y1, int x2, int y2, int bw, int hc, int sc, int bc);
void drawpit(int x1, int y1, int x2, int y2, int bw, int hc, int sc, int bc);
void prepgrids();
void dostats(PLAYER *p);
