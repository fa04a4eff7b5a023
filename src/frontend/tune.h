// tumblox --tune: plays one module once through the game's own audio
// library and card, shows where it is, and prints its length.
#pragma once

#include <cstdint>

// The card's rate when no other is asked for.
constexpr uint16_t tunedefaultrate = 22000;

// The module to play and the card's rate, set before the program runs;
// `progress` shows the order, row and time played while the tune plays
// (the window; headless, the title and the length are printed alone).
void setcommandtune(const char *file, uint16_t rate, bool progress);

// The program: exits 1, saying why on the error output, when the card or
// the module cannot be used.
void tunemain();
