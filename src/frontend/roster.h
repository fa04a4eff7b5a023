// Player records: creation with defaults, the player file, and the
// roster and player editor screens.
#pragma once

#include "engine/records.h"

extern const char *playerfile;
// The keys of a new player: the keypad's.
extern const int16_t defaultkeys[numactions];

PLAYER *newplayer(int num);
void readplayerconfig();
// The player file a line at a time, as readplayerconfig reads it: a line
// holding PLAYER starts slot n (the number after the word, or else the
// slot before), and each other line sets a field of that slot's record
// (NAME, CONTROLTYPE, KEYS, SMARTS, ACCURACY), or none. A line longer than
// playerlinesize - 2 bytes reads as several.
constexpr int playerlinesize = 255;
// True for a line that starts a slot; its number, if it has one, in *slot.
bool playerslotline(const char *line, int *slot);
void readplayerline(PLAYER *p, const char *line);
void writeplayerconfig();
// Empties every slot, giving the records back (program end).
void freeplayers();
void playersetup();
void defineplayer(int num);
