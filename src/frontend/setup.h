// Start-up: greeting, timer, configuration, sound, graphics, palette,
// font and the picture tables cut from the sprite sheet.
#pragma once

#include <cstdint>

extern int16_t slowcomputer;
// The Sound Blaster is set up and must be given back at the end (a run
// stopped before that point has no card to release).
extern bool cardready;

void setup();
// Installs the font file's font in the kit when the file is whole and its
// cell size is of the format (1..8 by 1..16); otherwise the kit's font stays.
void loadfont();
// Gives back the picture tables and the scratch block at program end.
void freepictures();
uint16_t speedtest();

// Whether five speed-test counts, summed in 16 bits, make a slow machine.
int isslow(uint16_t sum);
