// Player records: creation with defaults, the player file, and the
// roster and player editor screens.
#pragma once

#include "engine/records.h"

extern const char *playerfile;
// The keys of a new player: the keypad's.
extern const int16_t defaultkeys[numactions];

PLAYER *newplayer(int num);
void readplayerconfig();
void writeplayerconfig();
// Empties every slot, giving the records back (program end).
void freeplayers();
void playersetup();
void defineplayer(int num);
