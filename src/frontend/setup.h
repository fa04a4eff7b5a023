// Start-up: greeting, timer, configuration, sound, graphics, palette,
// font and the picture tables cut from the sprite sheet.
#pragma once

#include <cstdint>

extern int16_t slowcomputer;

void setup();
uint16_t speedtest();
