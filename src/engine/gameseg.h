// One frame of play for all four player slots.
#pragma once

#include <cstdint>

#include "engine/records.h"
#include "kit/kit.h"

extern uint8_t charbuffer[256];
extern RGB fogpal[256];

// 0 when the round has ended, 1 while paused, else the players that
// were alive at the start of their turn.
int gamesegment();

// Frames between a computer player's key presses; 0 when it never presses.
int keyperiod(const PLAYER *p);

void resetgamesegment(); // tests: clears the pause state and the press counters
