// The main menu and the information screens.
#pragma once

#include <cstdint>

extern uint16_t localkey;
extern const int arrowseq[18];
extern unsigned frame;
extern char easterstring[20];

void mainmenu();
void showscores();

// One key from the BIOS buffer; an extended key gives its second code.
int menukey();
// Puts the next frame of the pulsing arrow at (x, y).
void drawarrow(int x, int y);

// Back to the state at program start (tests).
void resetmenu();
