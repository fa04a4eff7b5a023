// Sound Blaster driver: the host-facing operations the game uses.
#pragma once

#include <cstdint>

extern int16_t DSP_overhead;
extern uint16_t sample_rate;

int SBSetUp();
void GoGadwick();
void DropDeadGadwick();
void SBCleanUp();
uint16_t SetSampleRate(uint16_t rate);
