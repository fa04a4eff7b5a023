// One frame of play for all four player slots.
#pragma once

#include <cstdint>

#include "kit/kit.h"

extern uint8_t charbuffer[256];
extern RGB fogpal[256];

// 0 when the round has ended, 1 while paused, else the players that
// were alive at the start of their turn.
int gamesegment();

void resetgamesegment();  // tests: clears the pause state and the press counters
