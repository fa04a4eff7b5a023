// What every host does to run a program: power the virtual PC on as the
// options ask, then run the program to its end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/common/options.h"
#include "pc/machine.h"

namespace common {

struct PowerOn {
    pc::SoundCard sound_card;
    std::optional<std::string> blaster; // the user's BLASTER; none: the default
    uint32_t seed = pc::calendar_start; // the calendar clock's start, the game's seed
};

// The options' power-on, starting at `unseeded` when they give no seed.
PowerOn power_on_of(const Options &options, uint32_t unseeded);

// Clears the virtual PC, sets its sound card and the program's BLASTER up
// (sound_setup.h) and starts the calendar clock.
void power_on(const PowerOn &power);

// Runs `program`; its exit code: 0 when it returns, dosexit's otherwise.
int run_program(void (*program)());

// The tick a time limit of `seconds` stops a run at.
uint64_t stop_tick(double seconds);

} // namespace common
