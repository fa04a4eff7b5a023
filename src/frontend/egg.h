// The falling-dots scene behind the main menu.
#pragma once

#include <cstdint>

struct DOT {
    int x, y;
    int ym;  // -1 rising, +1 falling, 0 free slot
    uint8_t c;
};

extern int voidcolor;

void egg2();
void newdot(DOT *d);
void movedot(DOT *d);

// Back to the state before the first step (tests).
void resetegg();
