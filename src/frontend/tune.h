// tumblox --tune: plays one module once through the game's own audio
// library and card, shows where it is, and prints its length.
#pragma once

#include <cstdint>

// The module to play and the card's rate, set before the program runs.
extern const char *tunefile;
extern uint16_t tunerate;

// The program: exits 1 when the card or the module cannot be used.
void tunemain();
