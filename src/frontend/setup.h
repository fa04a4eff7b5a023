// Start-up: greeting, timer, configuration, sound, graphics, palette,
// font and the picture tables cut from the sprite sheet.
#pragma once

#include <cstdint>

extern int16_t slowcomputer;

void setup();
uint16_t speedtest();

// Whether five speed-test counts, summed in 16 bits, make a slow machine.
int isslow(uint16_t sum);
