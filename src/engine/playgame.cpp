// TODO(issue 3): placeholder until the round driver lands.
#include "engine/playgame.h"

int16_t currenttune;
char musictype;

void gamemain() {}
void playgame() {}
void playerinit(PLAYER *) {}
