// What the sound card's three parts share; nothing outside them includes
// this. The DSP (soundblaster_dsp.cpp) takes the commands and starts and
// stops the playing (soundblaster_play.cpp), which takes the bytes through
// DMA onto the DAC; the output (soundblaster_output.cpp) carries the DAC's
// level into the audio out.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc::card {

// The card as installed (pc::set_sound_card).
extern SoundCard settings;

// DSP: the 8-bit interrupt, unless the last one is still unacknowledged or
// the card never interrupts.
void raise_interrupt();

// Playing: `bytes` a block, looping or once; each byte is XORed with
// `sign_flip` (0x80 for signed samples) on its way to the DAC.
void start_output(uint32_t bytes, bool looping, uint8_t sign_flip);
void stop_output();
void end_after_block();                // looping output stops after the current block
void set_time_constant(uint8_t value); // rate = 1 000 000 / (256 - value)
double nyquist_hz();                   // half the rate

// Output: the DAC holds `byte` from `when` on; the speaker lets it through.
void set_dac(uint64_t when, uint8_t byte);
void set_speaker(uint64_t when, bool on);
void silence(uint64_t when); // the DAC at its middle and the speaker off (a DSP reset)
void reset_output();         // power-on: nothing played yet, the filter on

} // namespace pc::card
