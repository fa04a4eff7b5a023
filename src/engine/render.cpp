// TODO(issue 4): placeholder until pit rendering lands.
#include "engine/render.h"

void drawblock(int, int, PLAYER *) {}
void eraseblock(int, int, PLAYER *) {}
void drawgrid(PLAYER *) {}
void drawpiece(PIECE *p, int, int, int, int, int) { p->visible = 1; }
void erasepiece(PIECE *p, int, int, int, int, int, int, int, int) { p->visible = 0; }
void drawbox(int, int, int, int, int, int, int, int) {}
void drawpit(int, int, int, int, int, int, int, int) {}
void prepgrids() {}
void dostats(PLAYER *) {}
