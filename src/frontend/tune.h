// tumblox --tune: plays one module once through the game's own audio
// library and card, shows where it is, and prints its length.
#pragma once

#include <cstdint>

// The module to play and the card's rate, set before the program runs.
extern const char *tunefile;
extern uint16_t tunerate;
// Shows the order, row and time played while the tune plays (the window;
// headless, the title and the length are printed alone).
extern bool tuneprogress;

// The program: exits 1, saying why on the error output, when the card or
// the module cannot be used.
void tunemain();
