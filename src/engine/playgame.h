// Program entry and the round driver.
#pragma once

#include "engine/records.h"

extern int16_t currenttune;
extern char musictype;

void gamemain();  // the program: set-up, menu, shutdown
void playgame();
void playerinit(PLAYER *p);

// Called after each round of playgame, before the next round resets the
// players (headless matches read the round's results here); null by default.
extern void (*roundover)();
