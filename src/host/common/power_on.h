// What every host does to run a program: power the virtual PC on as a
// game's start says, then run the program to its end.
#pragma once

#include <cstdint>

#include "host/common/game_start.h"
#include "pc/machine.h"

namespace common {

// Clears the virtual PC, sets its sound card (the start's model, else
// `card`, the command line's) and the program's BLASTER up
// (sound_setup.h) and the key repeat, and starts the calendar clock at the
// seed. The game's sound switches are the game's: its caller sets them.
void power_on(const GameStart &start, const pc::SoundCard &card);

// Runs `program`; its exit code: 0 when it returns, dosexit's otherwise.
int run_program(void (*program)());

// The tick a time limit of `seconds` stops a run at.
uint64_t stop_tick(double seconds);

} // namespace common
