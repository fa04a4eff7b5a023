// Program entry and the round driver.
#pragma once

#include <functional>

#include "engine/records.h"

extern int16_t currenttune;
extern char musictype;

void gamemain(); // the program: set-up, menu, shutdown
// The records, settings, menu and egg, keyboard, game segment, pieces,
// timer, frame clock and unsaved scores back to their program-start state, as before a
// first gamemain (tests that run the whole program more than once in one
// process).
void resetgame();
// The end of the program: sound and timer given back, text mode, farewell.
// A host runs it after ending the program from outside (window closed).
void gameshutdown();
void playgame();
void playerinit(PLAYER *p);
// Computer players press codes of their own, 120 and up in slot order,
// while a game runs; their own keys are parked in storekey.
void swapcomputerkeys();
void restorecomputerkeys();
// A new round for the players in the slots: reset, first victims, pits
// drawn, press counters cleared.
void startround();

// Called after each round of playgame, before the next round resets the
// players (headless matches read the round's results here); null by default.
extern void (*roundover)();

// Called when a game starts, its players set, and when it has ended, all
// its rounds played (a window keeps each game as a replay); null by
// default. A game cut short by the end of the run never reaches gameends.
extern std::function<void()> gamestarts;
extern std::function<void()> gameends;
